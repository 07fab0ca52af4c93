#include "tape_analysis_support.h"

#include <algorithm>

namespace tape {

namespace {

// First frame at or after `from` (in samples) holding a non-zero sample, as a sample
// index; size() when there is none.
std::size_t firstSound(const std::vector<std::int16_t>& samples, std::size_t from) {
    for (std::size_t i = from; i < samples.size(); ++i) {
        if (samples[i] != 0) return i / 2 * 2;
    }
    return samples.size();
}

QString departure(std::size_t song, const std::vector<std::int16_t>& recorded, std::size_t at,
                  const std::vector<std::int16_t>& expected) {
    std::size_t first = expected.size();
    std::size_t differing = 0;
    for (std::size_t i = 0; i < expected.size(); i += 2) {
        if (recorded[at + i] != expected[i] || recorded[at + i + 1] != expected[i + 1]) {
            first = std::min(first, i);
            ++differing;
        }
    }
    return QStringLiteral("song %1 departs from the disc at frame %2 of %3 (%4 frames differ)")
        .arg(song + 1)
        .arg(first / 2)
        .arg(expected.size() / 2)
        .arg(differing);
}

}  // namespace

double TapeAnalysis::gapMs(std::size_t k) const {
    return static_cast<double>(songs[k].firstFrame - songs[k - 1].endFrame) * 1000.0 / 44100.0;
}

TapeAnalysis analyseRecording(const std::vector<std::int16_t>& recorded,
                              const std::vector<std::vector<std::int16_t>>& songs) {
    TapeAnalysis analysis;
    std::size_t position = 0;  // end of the last song found, in samples
    for (std::size_t k = 0; k < songs.size(); ++k) {
        const std::vector<std::int16_t>& expected = songs[k];
        // A range may begin with a few frames outside the tracks (silence); the song is
        // placed by its first sound.
        const std::size_t lead = firstSound(expected, 0);
        const std::size_t sound = firstSound(recorded, position);
        if (lead == expected.size() || sound == recorded.size()) {
            analysis.failure = QStringLiteral("song %1 is not heard").arg(k + 1);
            return analysis;
        }
        if (sound < position + lead) {
            analysis.failure =
                QStringLiteral("song %1 begins before song %2 has ended").arg(k + 1).arg(k);
            return analysis;
        }
        const std::size_t start = sound - lead;
        if (start + expected.size() > recorded.size()) {
            analysis.failure = QStringLiteral("the recording ends inside song %1").arg(k + 1);
            return analysis;
        }
        if (!std::equal(expected.begin(), expected.end(),
                        recorded.begin() + static_cast<std::ptrdiff_t>(start))) {
            analysis.failure = departure(k, recorded, start, expected);
            return analysis;
        }
        analysis.songs.push_back({static_cast<std::int64_t>(start / 2),
                                  static_cast<std::int64_t>((start + expected.size()) / 2)});
        position = start + expected.size();
    }
    const std::size_t stray = firstSound(recorded, position);
    if (stray != recorded.size()) {
        analysis.failure = QStringLiteral("sound %1 ms after the last song")
                               .arg(static_cast<double>(stray - position) / 2 * 1000.0 / 44100.0);
    }
    return analysis;
}

}  // namespace tape
