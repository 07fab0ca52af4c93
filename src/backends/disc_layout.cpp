#include "backends/disc_layout.h"

#include <algorithm>

namespace cdaudio {

std::int64_t DiscLayout::totalFrames() const {
    std::int64_t total = 0;
    for (const LayoutPiece& piece : pieces) total += piece.frames;
    return total;
}

void DiscLayout::appendFile(int file, std::int64_t first, std::int64_t end) {
    const bool toEnd = end < 0;
    if (toEnd) end = files[std::size_t(file)].frames;
    if (end > first) pieces.push_back({file, first, end - first});
    if (toEnd) {
        const std::int64_t over = totalFrames() % FramesPerSector;
        if (over != 0) appendSilence(FramesPerSector - over);
    }
}

void DiscLayout::appendSilence(std::int64_t frames) {
    if (frames <= 0) return;
    if (!pieces.empty() && pieces.back().file < 0) {
        pieces.back().frames += frames;
        return;
    }
    pieces.push_back({-1, 0, frames});
}

void DiscLayout::startTrack(bool audio, TrackText text) {
    tracks.push_back({totalFrames(), -1, audio, std::move(text)});
}

void DiscLayout::endTrackHere() {
    if (!tracks.empty()) tracks.back().endFrame = totalFrames();
}

std::vector<TrackInfo> DiscLayout::tableOfContents() const {
    std::vector<TrackInfo> toc;
    const std::int64_t total = totalFrames();
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        const std::int64_t next = t + 1 < tracks.size() ? tracks[t + 1].firstFrame : total;
        const std::int64_t end =
            tracks[t].endFrame >= 0 ? std::min(tracks[t].endFrame, next) : next;
        toc.push_back({static_cast<std::int32_t>(tracks[t].firstFrame / FramesPerSector),
                       static_cast<std::int32_t>((end - tracks[t].firstFrame) / FramesPerSector),
                       tracks[t].audio});
    }
    return toc;
}

}  // namespace cdaudio
