#pragma once
// What the title service knows a disc by: its table of contents as the service counts it
// (sectors from the start of the lead-in, so the first track of a pressed CD starts at
// 150) and the disc ID that libdiscid makes of it. Real drives, images and cue sheets
// give the disc's own table; a folder of files has none, so one is made from the files'
// lengths and looked up by the table alone (the service's fuzzy look-up).

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "cdaudio/disc_source.h"

namespace titles {

// What lies between the audio of an enhanced CD and the data track of its second
// session: the service counts the last audio track as ending this much before it.
inline constexpr std::int32_t SessionGapSectors = 11400;

struct DiscToc {
    int first = 1;
    int last = 0;
    // The sector after the last audio track, in the service's count.
    std::int32_t leadOut = 0;
    // Each track's first sector from first to last, in the service's count.
    std::vector<std::int32_t> offsets;

    int trackCount() const { return static_cast<int>(offsets.size()); }
    // The table as the service's toc parameter: first, last, lead-out, then each
    // offset, joined by '+'.
    QString parameter() const;
    bool operator==(const DiscToc&) const = default;
};

// The table of contents of a disc as the device reads it. Data tracks at its end (an
// enhanced CD's) are left out and the lead-out put where the service puts it; any other
// track counts. Nothing when no audio track is left or the table is not one a CD can
// have (more than 99 tracks, tracks out of order).
std::optional<DiscToc> tocFromTracks(const std::vector<cdaudio::TrackInfo>& tracks);

// A table made of audio files' lengths, in frames: each file a track of whole sectors,
// back to back after the 150 sectors of the lead-in. Nothing for no file or more than 99.
std::optional<DiscToc> tocFromFileLengths(const std::vector<std::int64_t>& frames);

// The disc ID libdiscid computes from the table; empty when libdiscid refuses it.
QString discId(const DiscToc& toc);

// Where a disc's table of contents comes from.
enum class TocSource {
    Disc,   // a real drive, an image or a rip's cue sheet: the disc's own table
    Files,  // a folder or a playlist: a table made from the files' lengths
};

// What a look-up asks for.
struct DiscIdentity {
    // The disc ID; empty for a look-up by the table alone.
    QString id;
    DiscToc toc;
    // Which tracks of the device's table are audio, in its order: the titles found go
    // to these, in turn. One entry per track of the table, data tracks included.
    std::vector<bool> audio;

    int audioTracks() const;
    // The id as the service's path takes it: "-" for a look-up by the table alone.
    QString pathId() const { return id.isEmpty() ? QStringLiteral("-") : id; }
};

// The identity of a disc from its device's table of contents. Nothing when the table
// has no audio track or cannot be a CD's.
std::optional<DiscIdentity> identify(const std::vector<cdaudio::TrackInfo>& tracks,
                                     TocSource source);

}  // namespace titles
