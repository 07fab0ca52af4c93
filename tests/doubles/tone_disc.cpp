/*
 * Computes every sample from its track's sine when it is read, so no audio is stored. The
 * constructor lays the tracks end to end from sector 0; a read turns sectors into frames, finds
 * the track holding each frame and writes one value to both channels. Counters are atomic, so
 * reads may overlap, while sineFrames uses the same formula without a disc.
 */
#include "doubles/tone_disc.h"

#include <cmath>
#include <numbers>

namespace doubles {

namespace {
std::int16_t toneSample(const ToneTrack& tone, std::int64_t frame) {
    // Any level that is not finite gives 0, NaN included. Finite levels must stay at or below 0,
    // where the amplitude is 32767, to fit 16 bits.
    if (!std::isfinite(tone.levelDbfs)) return 0;
    const double amplitude = 32767.0 * std::pow(10.0, tone.levelDbfs / 20.0);
    // Whole turns are dropped before scaling to keep precision: 1000 Hz at frame 441 is 441000,
    // which leaves 0.
    const double phase = 2.0 * std::numbers::pi *
                             std::fmod(tone.frequencyHz * static_cast<double>(frame), 44100.0) /
                             44100.0 +
                         tone.phaseDegrees * std::numbers::pi / 180.0;
    return static_cast<std::int16_t>(std::lround(amplitude * std::sin(phase)));
}
}  // namespace

ToneDisc::ToneDisc(std::vector<ToneTrack> tracks, QString name)
    : name_(std::move(name)), tracks_(std::move(tracks)) {
    std::int32_t at = 0;
    for (const ToneTrack& t : tracks_) {
        toc_.push_back({at, t.sectors, true});
        at += t.sectors;
    }
}

std::int16_t ToneDisc::sampleAt(std::int64_t frame) const {
    for (std::size_t i = 0; i < toc_.size(); ++i) {
        const std::int64_t first = std::int64_t{toc_[i].firstSector} * cdaudio::FramesPerSector;
        const std::int64_t end =
            first + std::int64_t{toc_[i].sectorCount} * cdaudio::FramesPerSector;
        if (frame >= first && frame < end) return toneSample(tracks_[i], frame - first);
    }
    return 0;
}

bool ToneDisc::readSectors(std::int32_t firstSector, std::int32_t sectorCount, std::int16_t* out,
                           QString* error) {
    ++reads_;
    sectorsRead_ += sectorCount;
    const int now = ++atOnce_;
    // A failed exchange reloads most, so the loop ends once this count or a higher one is
    // recorded.
    for (int most = mostAtOnce_; now > most && !mostAtOnce_.compare_exchange_weak(most, now);) {
    }
    // The destructor lowers the count on both the failing and the normal return.
    struct Leave {
        std::atomic<int>& count;
        ~Leave() { --count; }
    } leave{atOnce_};
    const std::int32_t fail = failAt_;
    if (fail >= firstSector && fail < firstSector + sectorCount) {
        *error = QStringLiteral("No se puede leer el sector %1.").arg(fail);
        return false;
    }
    const std::int64_t first = std::int64_t{firstSector} * cdaudio::FramesPerSector;
    const std::int64_t frames = std::int64_t{sectorCount} * cdaudio::FramesPerSector;
    for (std::int64_t f = 0; f < frames; ++f) {
        const std::int16_t s = sampleAt(first + f);
        out[2 * f] = s;
        out[2 * f + 1] = s;
    }
    return true;
}

std::vector<std::int16_t> sineFrames(const ToneTrack& tone, std::int64_t frames) {
    std::vector<std::int16_t> out(static_cast<std::size_t>(frames) * 2);
    for (std::int64_t f = 0; f < frames; ++f) {
        out[static_cast<std::size_t>(2 * f)] = toneSample(tone, f);
        out[static_cast<std::size_t>(2 * f + 1)] = toneSample(tone, f);
    }
    return out;
}

}  // namespace doubles
