#pragma once
// Stereo sample frames at the disc's rate: the unit in which the device hands plays,
// silences and delays to its player. A count of frames never mixes with the milliseconds
// of a range or the microseconds of a clock by accident: it converts only through named
// functions (the device's millisecondsToFrame, where its milliseconds come in;
// toMicroseconds, where a player's clock needs them).

#include <compare>
#include <cstdint>

namespace cdaudio {

inline constexpr int SampleRate = 44100;

// A number of frames, or a frame's place counted from some start (a disc's address 0, a
// stream's first frame).
class Frames {
  public:
    constexpr Frames() = default;
    constexpr explicit Frames(std::int64_t count) : count_(count) {}
    static constexpr Frames zero() { return Frames(); }

    constexpr std::int64_t count() const { return count_; }

    constexpr Frames& operator+=(Frames other) {
        count_ += other.count_;
        return *this;
    }
    constexpr Frames& operator-=(Frames other) {
        count_ -= other.count_;
        return *this;
    }
    friend constexpr Frames operator+(Frames a, Frames b) { return a += b; }
    friend constexpr Frames operator-(Frames a, Frames b) { return a -= b; }
    friend constexpr auto operator<=>(const Frames&, const Frames&) = default;

  private:
    std::int64_t count_ = 0;
};

// The time the frames last, truncated to the microsecond.
constexpr std::int64_t toMicroseconds(Frames frames) {
    return frames.count() * 1000000 / SampleRate;
}

}  // namespace cdaudio
