#pragma once
// The deck's test signal: what the user records onto a tape and plays back into the line
// input, so that the analysis (deck_analysis.h) can measure the deck. Interleaved stereo,
// 16-bit, at 44.1 kHz, about three minutes. Its layout, section by section, is in
// deck_signal.cpp and, for users who record it from another player, in
// docs/deck-test-signal.md.

#include <cstdint>
#include <vector>

namespace deck {

inline constexpr int SignalRate = 44100;

// The level the 400 Hz tone is sent at, in dB below full scale (peak of the sine), and
// the level of the third-octave tones.
inline constexpr double ReferenceDbfs = -10.0;
inline constexpr double BandDbfs = -20.0;
// The speed tone and the azimuth tone.
inline constexpr double SpeedHz = 3150.0;
inline constexpr double AzimuthHz = 10000.0;

// The third-octave centres the response is measured at, 31.5 Hz to 16 kHz.
const std::vector<double>& bandFrequencies();

// The marker's tones, in the order they sound, each a quarter of the marker.
const std::vector<double>& markerFrequencies();
inline constexpr double AzimuthDbfs = -20.0;

// Where each part lies in the signal as sent, in frames from its start.
struct Span {
    std::int64_t start = 0;
    std::int64_t frames = 0;
    std::int64_t end() const { return start + frames; }
};
struct Layout {
    Span marker;
    Span speed;               // 3150 Hz
    Span reference;           // 400 Hz at ReferenceDbfs
    std::vector<Span> bands;  // one per bandFrequencies(), in that order
    Span azimuth;             // 10 kHz
    Span silence;             // digital silence
    std::int64_t frames = 0;  // the whole signal
};
const Layout& layout();

// The whole signal, interleaved stereo (left, right, ...).
std::vector<std::int16_t> testSignal();
// Its length in seconds.
double signalSeconds();

}  // namespace deck
