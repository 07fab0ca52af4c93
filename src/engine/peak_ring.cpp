#include "engine/peak_ring.h"

#include <algorithm>
#include <cstdlib>

namespace engine {

namespace {

// A slot: the block's number plus one in the upper half (0: empty), each channel's peak
// (0..32768) in a quarter.
constexpr std::uint64_t pack(std::int64_t block, std::uint32_t left, std::uint32_t right) {
    return (std::uint64_t(block + 1) << 32U) | (std::uint64_t(left) << 16U) | right;
}

constexpr std::uint32_t tagOf(std::int64_t block) {
    return std::uint32_t(block + 1);
}

double fraction(std::uint32_t peak) {
    return std::min(1.0, peak / 32767.0);
}

}  // namespace

PeakRing::PeakRing() {
    for (auto& slot : slots_) slot.store(0, std::memory_order_relaxed);
}

void PeakRing::clear() {
    for (auto& slot : slots_) slot.store(0, std::memory_order_relaxed);
    block_ = -1;
    left_ = right_ = 0;
}

void PeakRing::publish() {
    if (block_ < 0) return;
    slots_[std::size_t(block_) % Blocks].store(pack(block_, left_, right_),
                                               std::memory_order_release);
}

void PeakRing::note(std::int64_t at, const std::int16_t* frames, std::int64_t count) {
    if (at < end_) clear();
    end_ = at + count;
    std::int64_t done = 0;
    while (done < count) {
        const std::int64_t frame = at + done;
        const std::int64_t block = frame / BlockFrames;
        if (block != block_) {
            publish();
            block_ = block;
            left_ = right_ = 0;
        }
        const std::int64_t n = std::min(count - done, (block + 1) * BlockFrames - frame);
        const std::int16_t* s = frames + done * 2;
        std::uint32_t left = left_;
        std::uint32_t right = right_;
        for (std::int64_t i = 0; i < n; ++i) {
            left = std::max(left, std::uint32_t(std::abs(int(s[2 * i]))));
            right = std::max(right, std::uint32_t(std::abs(int(s[2 * i + 1]))));
        }
        left_ = left;
        right_ = right;
        done += n;
    }
    publish();
}

cdaudio::OutputPeaks PeakRing::over(std::int64_t from, std::int64_t to) const {
    from = std::max<std::int64_t>(from, 0);
    std::uint32_t left = 0;
    std::uint32_t right = 0;
    if (to > from) {
        const std::int64_t first =
            std::max(from / BlockFrames, (to - 1) / BlockFrames - std::int64_t(Blocks) + 1);
        for (std::int64_t block = first; block <= (to - 1) / BlockFrames; ++block) {
            const std::uint64_t slot =
                slots_[std::size_t(block) % Blocks].load(std::memory_order_acquire);
            if (std::uint32_t(slot >> 32U) != tagOf(block)) continue;
            left = std::max(left, std::uint32_t((slot >> 16U) & 0xFFFFU));
            right = std::max(right, std::uint32_t(slot & 0xFFFFU));
        }
    }
    return {fraction(left), fraction(right)};
}

}  // namespace engine
