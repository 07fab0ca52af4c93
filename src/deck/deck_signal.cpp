#include "deck/deck_signal.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// The layout, in seconds from the start (at 44.1 kHz; every part starts on a whole frame):
//   0.0    0.5 s   digital silence
//   0.5    1.6 s   the marker: 880, 1320, 660 and 1760 Hz, 0.4 s each, -10 dBFS
//   2.1    0.4 s   digital silence
//   2.5   30.0 s   3150 Hz at -10 dBFS: speed, wow and flutter
//  32.5    0.5 s   digital silence
//  33.0   10.0 s   400 Hz at -10 dBFS, the reference level
//  43.0  112.0 s   28 third-octave tones, 31.5 Hz to 16 kHz, 4 s each, -20 dBFS
// 155.0   10.0 s   10 kHz at -20 dBFS on both channels in phase: azimuth
// 165.0   10.0 s   digital silence: the noise floor
// 175.0            the end
// Levels are the sine's peak against full scale. Every tone is on both channels, in phase,
// and fades in and out over 10 ms so that no part starts with a click.

namespace deck {

namespace {

constexpr double MarkerDbfs = -10.0;
constexpr double FadeSeconds = 0.010;

std::int64_t frames(double seconds) {
    return std::llround(seconds * SignalRate);
}

Span span(double startSeconds, double seconds) {
    return {frames(startSeconds), frames(seconds)};
}

Layout makeLayout() {
    Layout layout;
    layout.marker = span(0.5, 1.6);
    layout.speed = span(2.5, 30.0);
    layout.reference = span(33.0, 10.0);
    double at = 43.0;
    for (std::size_t i = 0; i < bandFrequencies().size(); ++i, at += 4.0)
        layout.bands.push_back(span(at, 4.0));
    layout.azimuth = span(at, 10.0);
    layout.silence = span(at + 10.0, 10.0);
    layout.frames = layout.silence.end();
    return layout;
}

double amplitude(double dbfs) {
    return std::pow(10.0, dbfs / 20.0);
}

// A sine of hz over a part, added onto both channels, faded in and out.
void addTone(std::vector<double>& mono, Span part, double hz, double dbfs) {
    const double peak = amplitude(dbfs);
    const double fade = FadeSeconds * SignalRate;
    for (std::int64_t i = 0; i < part.frames; ++i) {
        double gain = peak;
        const double edge = static_cast<double>(std::min(i, part.frames - 1 - i));
        if (edge < fade) gain *= 0.5 - 0.5 * std::cos(std::numbers::pi * edge / fade);
        mono[static_cast<std::size_t>(part.start + i)] +=
            gain * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / SignalRate);
    }
}

}  // namespace

const std::vector<double>& bandFrequencies() {
    static const std::vector<double> bands{
        31.5, 40,   50,   63,   80,   100,  125,  160,  200,  250,  315,  400,   500,   630,
        800,  1000, 1250, 1600, 2000, 2500, 3150, 4000, 5000, 6300, 8000, 10000, 12500, 16000};
    return bands;
}

const std::vector<double>& markerFrequencies() {
    static const std::vector<double> tones{880.0, 1320.0, 660.0, 1760.0};
    return tones;
}

const Layout& layout() {
    static const Layout made = makeLayout();
    return made;
}

std::vector<std::int16_t> testSignal() {
    const Layout& parts = layout();
    std::vector<double> mono(static_cast<std::size_t>(parts.frames), 0.0);
    const auto& marker = markerFrequencies();
    const std::int64_t each = parts.marker.frames / static_cast<std::int64_t>(marker.size());
    for (std::size_t i = 0; i < marker.size(); ++i)
        addTone(mono, {parts.marker.start + static_cast<std::int64_t>(i) * each, each}, marker[i],
                MarkerDbfs);
    addTone(mono, parts.speed, SpeedHz, ReferenceDbfs);
    addTone(mono, parts.reference, 400.0, ReferenceDbfs);
    for (std::size_t i = 0; i < parts.bands.size(); ++i)
        addTone(mono, parts.bands[i], bandFrequencies()[i], BandDbfs);
    addTone(mono, parts.azimuth, AzimuthHz, AzimuthDbfs);

    std::vector<std::int16_t> stereo(mono.size() * 2);
    for (std::size_t i = 0; i < mono.size(); ++i) {
        const auto sample = static_cast<std::int16_t>(std::lround(mono[i] * 32767.0));
        stereo[2 * i] = sample;
        stereo[2 * i + 1] = sample;
    }
    return stereo;
}

double signalSeconds() {
    return static_cast<double>(layout().frames) / SignalRate;
}

}  // namespace deck
