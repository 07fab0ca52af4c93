#include "cdaudio/synthetic_disc.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace cdaudio {

namespace {

constexpr std::int64_t FadeFrames = SampleRate / 50;  // 20 ms

double toneFrequency(int discNumber, int track) {
    return 110.0 * discNumber + 27.5 * track + 165.0;
}

double toneAmplitude(int discNumber, int track) {
    return 6000.0 + 1500.0 * ((discNumber * 3 + track) % 8);
}

double fadeFactor(std::int64_t frame, std::int64_t frameCount) {
    const std::int64_t edge = std::min(frame + 1, frameCount - frame);
    if (edge >= FadeFrames) return 1.0;
    return static_cast<double>(std::max<std::int64_t>(edge, 0)) / FadeFrames;
}

}  // namespace

SyntheticDisc::SyntheticDisc(QString name, int discNumber, std::vector<TrackInfo> tracks)
    : name_(std::move(name)), discNumber_(discNumber), tracks_(std::move(tracks)) {}

std::vector<TrackInfo> SyntheticDisc::audioTracks(const std::vector<std::int32_t>& sectorCounts) {
    std::vector<TrackInfo> tracks;
    std::int32_t next = 0;
    for (std::int32_t count : sectorCounts) {
        tracks.push_back(TrackInfo{next, count, true});
        next += count;
    }
    return tracks;
}

std::int16_t SyntheticDisc::sampleAt(int discNumber, int track, std::int64_t frame,
                                     std::int64_t frameCount, int channel) {
    if (frame < 0 || frame >= frameCount) return 0;
    // The right channel runs a fifth above the left, so a swap of channels shows.
    const double frequency = toneFrequency(discNumber, track) * (channel == 0 ? 1.0 : 1.5);
    const double phase = 2.0 * std::numbers::pi * frequency *
                         static_cast<double>(frame % (SampleRate * 4)) / SampleRate;
    const double value =
        toneAmplitude(discNumber, track) * fadeFactor(frame, frameCount) * std::sin(phase);
    return static_cast<std::int16_t>(std::lround(value));
}

bool SyntheticDisc::readSectors(std::int32_t firstSector, std::int32_t sectorCount,
                                std::int16_t* out, QString* /*error*/) {
    for (std::int32_t i = 0; i < sectorCount; ++i) {
        fillSector(firstSector + i, out + static_cast<std::ptrdiff_t>(i) * FramesPerSector * 2);
    }
    return true;
}

void SyntheticDisc::fillSector(std::int32_t lba, std::int16_t* out) const {
    std::fill(out, out + FramesPerSector * 2, std::int16_t{0});
    for (std::size_t t = 0; t < tracks_.size(); ++t) {
        const TrackInfo& info = tracks_[t];
        if (lba < info.firstSector || lba >= info.firstSector + info.sectorCount) continue;
        if (!info.audio) return;
        const std::int64_t frameCount = std::int64_t{info.sectorCount} * FramesPerSector;
        const std::int64_t firstFrame = std::int64_t{lba - info.firstSector} * FramesPerSector;
        const int track = static_cast<int>(t) + 1;
        for (int f = 0; f < FramesPerSector; ++f) {
            out[2 * f] = sampleAt(discNumber_, track, firstFrame + f, frameCount, 0);
            out[2 * f + 1] = sampleAt(discNumber_, track, firstFrame + f, frameCount, 1);
        }
        return;
    }
}

}  // namespace cdaudio
