#include "engine/range_reader.h"

#include <algorithm>

namespace engine {

namespace {

using cdaudio::FramesPerSector;
constexpr std::int64_t LeadInFrames = std::int64_t{cdaudio::PregapSectors} * FramesPerSector;

// Sector (disc address, lead-in gap not counted) holding an absolute frame.
std::int32_t sectorOf(std::int64_t frame) {
    const std::int64_t f = frame - LeadInFrames;
    return static_cast<std::int32_t>((f >= 0 ? f : f - (FramesPerSector - 1)) / FramesPerSector);
}

std::int64_t firstFrameOf(std::int32_t lba) {
    return std::int64_t{lba} * FramesPerSector + LeadInFrames;
}

}  // namespace

RangeReader::RangeReader(cdaudio::DiscSource& source, std::vector<cdaudio::TrackInfo> toc,
                         FrameRange range, std::int32_t chunkSectors)
    : source_(source),
      toc_(std::move(toc)),
      chunkSectors_(std::max(chunkSectors, 1)),
      at_(range.first),
      end_(std::max(range.first, range.end)),
      chunk_(chunkFrames() * 2) {}

std::int64_t RangeReader::next(std::int16_t* out, QString* error) {
    const std::int64_t frame = at_.count();
    if (frame >= end_.count()) return 0;
    // Chunks sit on multiples of their size, so that the sectors of a range are read in
    // the same groups whatever frame it starts at.
    const std::int32_t lba = sectorOf(frame);
    const std::int32_t chunk = lba - ((lba % chunkSectors_) + chunkSectors_) % chunkSectors_;
    const std::int64_t chunkEnd = std::min(firstFrameOf(chunk + chunkSectors_), end_.count());
    std::fill(chunk_.begin(), chunk_.end(), std::int16_t{0});
    // Runs of audio sectors are read in one call each; the rest stays silent.
    std::int32_t s = sectorOf(frame);
    const std::int32_t last = sectorOf(chunkEnd - 1);
    while (s <= last) {
        if (!isAudio(s)) {
            ++s;
            continue;
        }
        std::int32_t runEnd = s + 1;
        while (runEnd <= last && isAudio(runEnd)) ++runEnd;
        std::int16_t* into = chunk_.data() + std::size_t(s - chunk) * FramesPerSector * 2;
        if (!source_.readSectors(s, runEnd - s, into, error)) return -1;
        s = runEnd;
    }
    const auto offset = static_cast<std::size_t>(frame - firstFrameOf(chunk));
    const std::int64_t frames = chunkEnd - frame;
    std::copy_n(chunk_.data() + offset * 2, std::size_t(frames) * 2, out);
    at_ = Frames(chunkEnd);
    return frames;
}

bool RangeReader::isAudio(std::int32_t lba) const {
    for (const cdaudio::TrackInfo& t : toc_) {
        if (lba >= t.firstSector && lba < t.firstSector + t.sectorCount) return t.audio;
    }
    return false;
}

ReaderThread::ReaderThread(cdaudio::DiscSource& source, std::vector<cdaudio::TrackInfo> toc,
                           FrameRing& ring, FrameRange range)
    : reader_(source, std::move(toc), range),
      ring_(ring),
      buffer_(RangeReader::ChunkFrames * 2),
      thread_([this] { run(); }) {}

ReaderThread::~ReaderThread() {
    ring_.cancel();
    thread_.join();
}

void ReaderThread::run() {
    for (;;) {
        QString error;
        const std::int64_t frames = reader_.next(buffer_.data(), &error);
        if (frames < 0) {
            ring_.fail(error);
            break;
        }
        if (frames == 0) {
            ring_.finish();
            break;
        }
        if (!ring_.write(buffer_.data(), std::size_t(frames))) break;
    }
    ended_ = true;
}

}  // namespace engine
