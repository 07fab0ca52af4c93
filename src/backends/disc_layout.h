#pragma once
// Where each stretch of a file disc comes from: pieces of audio files and digital
// silence laid end to end from LBA 0, and the frames where tracks start. Cue sheets,
// folders and playlists all describe their disc this way.

#include <QString>
#include <cstdint>
#include <vector>

#include "backends/audio_decoder.h"
#include "cdaudio/disc_source.h"

namespace cdaudio {

struct LayoutPiece {
    int file = -1;  // index into DiscLayout::files; -1 for silence
    std::int64_t fileFirst = 0;
    std::int64_t frames = 0;
};

struct DiscLayout {
    QString name;
    QString album;
    std::vector<AudioFileInfo> files;
    std::vector<LayoutPiece> pieces;
    struct Track {
        std::int64_t firstFrame = 0;  // always on a sector boundary
        // Where the track stops when that is short of the next track's start (a sector
        // boundary too); -1 when it runs up to it. The frames between belong to no track.
        std::int64_t endFrame = -1;
        bool audio = true;
        TrackText text;
    };
    std::vector<Track> tracks;

    std::int64_t totalFrames() const;
    // Appends frames [first, end) of a file; end -1 for the rest of it, and then
    // silence up to the next sector boundary, so that every track is whole sectors.
    void appendFile(int file, std::int64_t first, std::int64_t end = -1);
    void appendSilence(std::int64_t frames);
    void startTrack(bool audio, TrackText text);
    // The last track started stops here, before what has been appended since.
    void endTrackHere();
    std::vector<TrackInfo> tableOfContents() const;
};

}  // namespace cdaudio
