#include "backends/paranoia_reader.h"

#include <algorithm>

namespace cdaudio {

namespace {

constexpr std::int64_t LeadInFrames = std::int64_t{PregapSectors} * FramesPerSector;

// Sector (disc address, lead-in gap not counted) holding an absolute frame.
std::int32_t sectorOf(std::int64_t frame) {
    const std::int64_t f = frame - LeadInFrames;
    return static_cast<std::int32_t>((f >= 0 ? f : f - (FramesPerSector - 1)) / FramesPerSector);
}

std::int64_t firstFrameOf(std::int32_t lba) {
    return std::int64_t{lba} * FramesPerSector + LeadInFrames;
}

}  // namespace

ParanoiaReader::ParanoiaReader(DiscSource& source, std::vector<TrackInfo> toc, FrameRing& ring,
                               std::int64_t firstFrame, std::int64_t endFrame)
    : source_(source),
      toc_(std::move(toc)),
      ring_(ring),
      buffer_(std::size_t{ChunkSectors} * FramesPerSector * 2),
      thread_([this, firstFrame, endFrame] { run(firstFrame, endFrame); }) {}

ParanoiaReader::~ParanoiaReader() {
    ring_.cancel();
    thread_.join();
}

void ParanoiaReader::run(std::int64_t firstFrame, std::int64_t endFrame) {
    read(firstFrame, endFrame);
    ended_ = true;
}

void ParanoiaReader::read(std::int64_t firstFrame, std::int64_t endFrame) {
    std::int64_t frame = firstFrame;
    while (frame < endFrame) {
        // Chunks sit on multiples of ChunkSectors, so that the sectors of a range are read
        // in the same groups whatever frame it starts at.
        const std::int32_t lba = sectorOf(frame);
        const std::int32_t chunk = lba - ((lba % ChunkSectors) + ChunkSectors) % ChunkSectors;
        const std::int64_t chunkEnd = std::min(firstFrameOf(chunk + ChunkSectors), endFrame);
        if (!queueChunk(chunk, frame, chunkEnd)) return;
        frame = chunkEnd;
    }
    ring_.finish();
}

bool ParanoiaReader::queueChunk(std::int32_t lba, std::int64_t first, std::int64_t end) {
    std::fill(buffer_.begin(), buffer_.end(), std::int16_t{0});
    // Runs of audio sectors are read in one call each; the rest stays silent.
    std::int32_t s = sectorOf(first);
    const std::int32_t last = sectorOf(end - 1);
    while (s <= last) {
        if (!isAudio(s)) {
            ++s;
            continue;
        }
        std::int32_t runEnd = s + 1;
        while (runEnd <= last && isAudio(runEnd)) ++runEnd;
        QString error;
        std::int16_t* out = buffer_.data() + std::size_t(s - lba) * FramesPerSector * 2;
        if (!source_.readSectors(s, runEnd - s, out, &error)) {
            ring_.fail(error);
            return false;
        }
        s = runEnd;
    }
    const std::size_t offset = static_cast<std::size_t>(first - firstFrameOf(lba));
    return ring_.write(buffer_.data() + offset * 2, static_cast<std::size_t>(end - first));
}

bool ParanoiaReader::isAudio(std::int32_t lba) const {
    for (const TrackInfo& t : toc_) {
        if (lba >= t.firstSector && lba < t.firstSector + t.sectorCount) return t.audio;
    }
    return false;
}

}  // namespace cdaudio
