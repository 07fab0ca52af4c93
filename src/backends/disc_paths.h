#pragma once
// Opens what a --drive path names: a CD drive (a device node) or a disc image. The
// empty path is the machine's default drive. And what a path the user adds names as
// discs: a folder of album folders is one disc per album.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "cdaudio/disc_changer.h"
#include "cdaudio/disc_source.h"

namespace cdaudio {

// Returns nullptr and sets error (Spanish, one line for the user) when the path cannot
// be opened, or, for the empty path, when the machine has no drive. A path that is
// neither a file nor a block device (/dev/null, a terminal, a FIFO) is no drive.
std::unique_ptr<DiscSource> openDiscPath(const QString& path, QString* error);

using OpenOneDisc = std::function<std::unique_ptr<DiscSource>(const QString& path, QString* error)>;

// The disc openOne makes of the path; or, for a folder with no sound file or cue sheet of
// its own, one disc per folder below it that has some (an artist's albums; down to two
// levels, for a collection of artists), in the order of their names, each named after its
// folder. Folders below with no sound at all (covers, notes) are passed over. What cannot
// be opened goes to refusals, one sentence each.
std::vector<OpenedDisc> openDiscs(const QString& path, const OpenOneDisc& openOne,
                                  QStringList* refusals);

}  // namespace cdaudio
