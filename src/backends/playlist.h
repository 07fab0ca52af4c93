#pragma once
// Folders and M3U playlists as discs: one track per audio file.

#include <QString>
#include <QStringList>

#include "backends/disc_layout.h"

namespace cdaudio {

// Whether a file name looks like audio the decoder reads (by its extension).
bool isAudioFileName(const QString& name);

// A folder's audio files in the order of their track-number tags, then their names;
// a folder with a cue sheet is the sheet's disc.
bool readFolder(const QString& path, DiscLayout* layout, QString* error);
// A playlist's entries in its order; relative paths are from the playlist's folder.
bool readPlaylist(const QString& path, DiscLayout* layout, QString* error);
// One audio file as a disc of one track.
bool readSingleFile(const QString& path, DiscLayout* layout, QString* error);

}  // namespace cdaudio
