#pragma once
// Reads a range of a disc's audio in a worker thread into a FrameRing, a few sectors at
// a time, so that a slow or scratched disc (cdio-paranoia retrying a sector) holds up
// only this thread, never the window. Frames outside the audio tracks (the lead-in gap,
// data tracks, past the lead-out) are queued as silence without touching the disc.

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "backends/frame_ring.h"
#include "cdaudio/disc_source.h"

namespace cdaudio {

class ParanoiaReader {
  public:
    // Sectors per read (about 0.1 s of sound): small enough that cancelling is quick and
    // the first frames come soon, large enough that a drive streams and the reader does
    // not go to the disc and its ring for every few milliseconds of sound.
    static constexpr std::int32_t ChunkSectors = 8;

    // Starts queueing the absolute frames [firstFrame, endFrame) (lead-in gap counted)
    // at once, then finishes the ring, or fails it with the source's error text. The
    // source and the ring must outlive the reader; toc is the source's table of contents,
    // taken by the caller on the GUI thread. One reader and one ring serve one play.
    ParanoiaReader(DiscSource& source, std::vector<TrackInfo> toc, FrameRing& ring,
                   std::int64_t firstFrame, std::int64_t endFrame);
    // Cancels the ring and waits for the thread to end.
    ~ParanoiaReader();
    // Makes the thread stop at the end of the read it is in, without waiting for it:
    // a read of a damaged disc can take seconds. The reader, its ring and its source
    // must then live on until ended().
    void cancel() { ring_.cancel(); }
    // The thread has nothing more to do; destroying the reader is then instant.
    bool ended() const { return ended_; }
    ParanoiaReader(const ParanoiaReader&) = delete;
    ParanoiaReader& operator=(const ParanoiaReader&) = delete;

  private:
    void run(std::int64_t firstFrame, std::int64_t endFrame);
    void read(std::int64_t firstFrame, std::int64_t endFrame);
    // Queues the frames [first, end) of the chunk of sectors starting at lba.
    bool queueChunk(std::int32_t lba, std::int64_t first, std::int64_t end);
    bool isAudio(std::int32_t lba) const;

    DiscSource& source_;
    std::vector<TrackInfo> toc_;
    FrameRing& ring_;
    std::vector<std::int16_t> buffer_;
    std::atomic<bool> ended_{false};
    std::thread thread_;
};

}  // namespace cdaudio
