#pragma once
// The arithmetic of silences between songs: the silence on side A for a number of songs
// and the free time left on side B. A silence typed as a small fraction (tenths, halves)
// is taken as that exact fraction, so that a half rounds to the even neighbour as the
// user wrote it and not as its nearest binary value; any other value is computed in
// floating point.

#include <cstdint>

namespace plan {

class SilenceRule {
  public:
    explicit SilenceRule(double seconds);

    double seconds() const { return seconds_; }
    // True when the seconds are numerator / denominator exactly, with a small denominator.
    bool isExact() const { return exact_; }
    std::int64_t numerator() const { return numerator_; }
    std::int64_t denominator() const { return denominator_; }

    // SilencioA: (nivel - 1) silences, rounded.
    std::int16_t silenceOnSideA(int nivel) const;
    // LibreB: side B's capacity minus the songs left for it and the silences between them,
    // rounded; the whole capacity when every song is on side A.
    std::int16_t freeOnSideB(int numCanciones, int nivel, int tiempoCaraB, int tiempoTotal,
                             int restante) const;

  private:
    double seconds_;
    bool exact_ = false;
    std::int64_t numerator_ = 0;
    std::int64_t denominator_ = 1;
};

// A whole-number ratio rounded to the nearest integer, a half to the even neighbour.
std::int64_t roundRatioHalfEven(std::int64_t numerator, std::int64_t denominator);
// Keeps a value within the 16-bit range instead of wrapping.
std::int16_t saturate16(std::int64_t value);

}  // namespace plan
