#pragma once
// A disc whose tracks are steady sines of a chosen frequency, peak level and phase on
// both channels, for loudness measures: a test knows what each track must read. It
// counts its reads, and can be told to fail a read of one sector.

#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

#include "cdaudio/disc_source.h"

namespace doubles {

struct ToneTrack {
    std::int32_t sectors = 0;
    double levelDbfs = -20.0;  // the sine's peak against 32767; -infinity for silence
    double frequencyHz = 1000.0;
    double phaseDegrees = 0.0;
};

class ToneDisc : public cdaudio::DiscSource {
  public:
    explicit ToneDisc(std::vector<ToneTrack> tracks, QString name = QStringLiteral("Tonos"));

    QString name() const override { return name_; }
    std::vector<cdaudio::TrackInfo> tableOfContents() override { return toc_; }
    bool readSectors(std::int32_t firstSector, std::int32_t sectorCount, std::int16_t* out,
                     QString* error) override;

    // As a file disc: reads of different places may take turns.
    bool readsInterleaveFreely() const override { return interleaves_; }
    void setInterleaves(bool on) { interleaves_ = on; }

    // Reads of a range holding this sector fail from now on.
    void failAt(std::int32_t sector) { failAt_ = sector; }
    int reads() const { return reads_; }
    // The most reads that were under way at once.
    int mostAtOnce() const { return mostAtOnce_; }
    std::int64_t sectorsRead() const { return sectorsRead_; }

    // The sample of frame (from the start of the disc's program area) on either channel.
    std::int16_t sampleAt(std::int64_t frame) const;

  private:
    QString name_;
    std::vector<ToneTrack> tracks_;
    std::vector<cdaudio::TrackInfo> toc_;
    bool interleaves_ = false;
    std::atomic<std::int32_t> failAt_{-1};
    std::atomic<int> reads_{0};
    std::atomic<int> atOnce_{0};
    std::atomic<int> mostAtOnce_{0};
    std::atomic<std::int64_t> sectorsRead_{0};
};

// Stereo frames of a sine, as ToneDisc's tracks hold them.
std::vector<std::int16_t> sineFrames(const ToneTrack& tone, std::int64_t frames);

}  // namespace doubles
