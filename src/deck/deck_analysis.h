#pragma once
// The analysis of a recording of the deck's test signal (deck_signal.h) played back from
// a tape: where the signal is, and what it says of the deck. QtCore only; the spectra
// and the analytic signal go through FFTW, privately.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <variant>
#include <vector>

namespace deck {

// Where the signal was found in a recording.
struct Found {
    std::int64_t markerFrame = 0;  // the first frame of the marker, in the recording
    double speedPercent = 0.0;     // the coarse speed from the marker; positive: fast
    // The frame, in the recording, where the whole signal will have been played back:
    // a recording that holds this many frames (and a little more) is complete.
    std::int64_t endFrame = 0;
};

// One third-octave band of the response. leftDb and rightDb are the level of that band's
// tone as played back on each channel, relative to the same tone as sent (BandDbfs) and
// corrected by the deck's 400 Hz level (Figures::levelDb): a deck that plays back every
// band as it plays 400 Hz reads 0 dB throughout, whatever its record level.
struct Band {
    double hz = 0.0;
    double leftDb = 0.0;
    double rightDb = 0.0;
};

struct Figures {
    double speedPercent = 0.0;              // positive when the deck runs fast
    double flutterWeightedPercent = 0.0;    // AES6-2008 two-sigma, weighted
    double flutterUnweightedPercent = 0.0;  // the same, unweighted (0.5 to 200 Hz)
    double levelDb = 0.0;                   // the 400 Hz level as played back, relative to as sent
    double azimuthDegrees = 0.0;            // phase of left against right at 10 kHz
    double noiseDb = 0.0;                   // A-weighted noise below the 400 Hz level (negative)
    std::vector<Band> response;
};

// Where the signal's marker starts in a recording and the speed it suggests; nothing
// while it is not there (yet). Cheap enough to call every couple of seconds on a
// recording that grows.
std::optional<Found> locate(std::span<const float> interleavedStereo, int rate);

// The whole analysis of a recording (interleaved stereo, samples in -1..1). progress is
// told 0..1 as the work goes. The error is one sentence in Spanish: the recording is too
// short, too quiet, clipped, or does not hold the signal.
std::variant<Figures, QString> analyse(std::span<const float> interleavedStereo, int rate,
                                       const std::function<void(double)>& progress = {});

// A plain Spanish reading of each figure, one sentence each.
QStringList readings(const Figures& figures);
// The figures and the readings as the command line prints them.
QString describe(const Figures& figures);
// One JSON object: speedPercent, flutterWeightedPercent, flutterUnweightedPercent,
// levelDb, azimuthDegrees, noiseDb, response: [{hz, leftDb, rightDb}].
QByteArray toJson(const Figures& figures);

}  // namespace deck
