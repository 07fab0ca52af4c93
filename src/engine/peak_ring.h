#pragma once
// The peaks of a stream as it is rendered, kept by blocks of 10 ms of its frames, for a
// level meter to ask what was heard lately. The render thread notes each run of frames it
// hands out; any thread reads. Each block is one atomic word (which block, and both
// channels' peaks), so the writer never waits and never allocates, and a reader tells a
// block of this stream from one overwritten since, or from an earlier stream's.

#include <array>
#include <atomic>
#include <cstdint>

#include "cdaudio/pcm_player.h"

namespace engine {

class PeakRing {
  public:
    static constexpr std::int64_t BlockFrames = 441;  // 10 ms
    static constexpr std::size_t Blocks = 512;        // about 5 s of a stream

    PeakRing();

    // The render thread: count frames (interleaved stereo) handed out from stream frame at
    // on. A stream that starts again (at before what was noted last) forgets the old one.
    void note(std::int64_t at, const std::int16_t* frames, std::int64_t count);
    // Any thread: the peaks of each channel over stream frames [from, to), as far as the
    // ring still holds them; what it does not hold counts as silence.
    cdaudio::OutputPeaks over(std::int64_t from, std::int64_t to) const;

  private:
    void publish();
    void clear();

    std::array<std::atomic<std::uint64_t>, Blocks> slots_;
    // The writer's own: the block being filled, its peaks so far, where the last run ended.
    std::int64_t block_ = -1;
    std::uint32_t left_ = 0;
    std::uint32_t right_ = 0;
    std::int64_t end_ = 0;
};

}  // namespace engine
