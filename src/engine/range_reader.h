#pragma once
// Reading a range of a disc's frames, the one way every part of the program reads them:
// the tape, a file of a side and the level meter get the same frames by construction.
//
// RangeReader reads in order, a few sectors at a time, on the caller's thread. Frames
// outside the audio tracks (the lead-in gap, data tracks, the frames between two tracks
// of a file disc, past the lead-out) are silence, without touching the disc.
//
// ReaderThread runs a RangeReader in a thread of its own into a FrameRing, so that a slow
// or scratched disc (cdio-paranoia retrying a sector) holds up only that thread.

#include <QString>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "cdaudio/cd_audio_device.h"
#include "cdaudio/disc_source.h"
#include "engine/frame_ring.h"

namespace engine {

using cdaudio::FrameRange;
using cdaudio::Frames;

class RangeReader {
  public:
    // Sectors per read (about 0.1 s of sound): small enough that cancelling is quick and
    // the first frames come soon, large enough that a drive streams and the reader does
    // not go to the disc for every few milliseconds of sound.
    static constexpr std::int32_t ChunkSectors = 8;
    static constexpr std::size_t ChunkFrames = std::size_t{ChunkSectors} * cdaudio::FramesPerSector;

    // The absolute frames of range (lead-in gap counted) of a disc with this table of
    // contents, chunkSectors at a time (a reader with nothing else to do reads more at
    // once). The source outlives the reader.
    RangeReader(cdaudio::DiscSource& source, std::vector<cdaudio::TrackInfo> toc, FrameRange range,
                std::int32_t chunkSectors = ChunkSectors);

    // The next frames of the range, at most chunkFrames(), into out (room for that many
    // frames): how many, 0 once the range is read, -1 when the disc failed (error says
    // why, as the source tells it).
    std::int64_t next(std::int16_t* out, QString* error);
    std::size_t chunkFrames() const {
        return std::size_t(chunkSectors_) * cdaudio::FramesPerSector;
    }

  private:
    bool isAudio(std::int32_t lba) const;

    cdaudio::DiscSource& source_;
    std::vector<cdaudio::TrackInfo> toc_;
    std::int32_t chunkSectors_;
    Frames at_;
    Frames end_;
    std::vector<std::int16_t> chunk_;
};

class ReaderThread {
  public:
    // Starts queueing the range at once, then finishes the ring, or fails it with the
    // source's error text. The source and the ring must outlive the reader; toc is the
    // source's table of contents, taken by the caller. One reader fills one ring once.
    ReaderThread(cdaudio::DiscSource& source, std::vector<cdaudio::TrackInfo> toc, FrameRing& ring,
                 FrameRange range);
    // Cancels the ring and waits for the thread to end.
    ~ReaderThread();
    // Makes the thread stop at the end of the read it is in, without waiting for it:
    // a read of a damaged disc can take seconds. The reader, its ring and its source
    // must then live on until ended().
    void cancel() { ring_.cancel(); }
    // The thread has nothing more to do; destroying the reader is then instant.
    bool ended() const { return ended_; }
    ReaderThread(const ReaderThread&) = delete;
    ReaderThread& operator=(const ReaderThread&) = delete;

  private:
    void run();

    RangeReader reader_;
    FrameRing& ring_;
    std::vector<std::int16_t> buffer_;
    std::atomic<bool> ended_{false};
    std::thread thread_;
};

}  // namespace engine
