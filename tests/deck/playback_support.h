#pragma once
// Synthetic playbacks of the deck's test signal: the signal as a deck with known faults
// would play it back into the line input, so that the analysis can be held to figures
// known in advance.

#include <cstdint>
#include <vector>

namespace deck::testing {

struct SimulatedDeck {
    int rate = 44100;                 // the recording's rate
    double speedPercent = 0.0;        // positive: the deck runs fast
    double flutterHz = 0.0;           // a sinusoidal speed change at this rate...
    double flutterPeakPercent = 0.0;  // ...of this peak deviation
    double rightDelaySeconds = 0.0;   // the right channel later than the left (azimuth)
    double gainDb = 0.0;              // the playback level against what was sent
    // An equaliser of the deck: a high shelf (RBJ, slope 1) of shelfDb at shelfHz and a
    // first-order high-pass at lowCutHz; zero: none.
    double shelfHz = 0.0;
    double shelfDb = 0.0;
    double lowCutHz = 0.0;
    double noiseRms = 0.0;      // white noise added after the equaliser (full scale 1)
    double junkSeconds = 0.0;   // something else before the signal
    double tailSeconds = 1.0;   // silence after it
    double keepFraction = 1.0;  // the part of the signal that was recorded
    double clipAt = 1.0;        // samples beyond are clipped
};

// The playback, interleaved stereo, samples in -1..1.
std::vector<float> playBack(const std::vector<std::int16_t>& signal, const SimulatedDeck& deck);

// Lead-in junk alone: tone bursts at random pitches in the marker's range, and noise.
std::vector<float> junk(int rate, double seconds);

// The equaliser's gain (not in dB) at hz, at the recording's rate.
double equaliserGain(const SimulatedDeck& deck, double hz);

// The mean square gain of the A weighting over white noise at rate (0 to rate/2).
double aWeightedWhiteNoise(int rate);

}  // namespace deck::testing
