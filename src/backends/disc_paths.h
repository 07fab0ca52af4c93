#pragma once
// Opens what a --drive path names: a CD drive (a device node) or a disc image. The
// empty path is the machine's default drive.

#include <QString>
#include <memory>

#include "cdaudio/disc_source.h"

namespace cdaudio {

// Returns nullptr and sets error (Spanish, one line for the user) when the path cannot
// be opened, or, for the empty path, when the machine has no drive. A path that is
// neither a file nor a block device (/dev/null, a terminal, a FIFO) is no drive.
std::unique_ptr<DiscSource> openDiscPath(const QString& path, QString* error);

}  // namespace cdaudio
