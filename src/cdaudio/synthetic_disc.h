#pragma once
// A disc described in code: track lengths in sectors, audio computed on the fly. Each
// track plays a steady tone whose pitch and loudness say which disc and track it is,
// with a short fade at both ends; the left and right channels differ. The samples are a
// pure function of (disc, track, frame), so anyone can work out what a frame holds.

#include <QString>
#include <vector>

#include "cdaudio/disc_source.h"

namespace cdaudio {

class SyntheticDisc : public DiscSource {
  public:
    // Tracks follow each other without gaps from LBA 0. discNumber tells the tones of
    // different discs apart.
    SyntheticDisc(QString name, int discNumber, std::vector<TrackInfo> tracks);
    // Audio tracks of the given lengths in sectors.
    static std::vector<TrackInfo> audioTracks(const std::vector<std::int32_t>& sectorCounts);

    QString name() const override { return name_; }
    std::vector<TrackInfo> tableOfContents() override { return tracks_; }
    bool readSectors(std::int32_t firstSector, std::int32_t sectorCount, std::int16_t* out,
                     QString* error) override;

    const std::vector<TrackInfo>& tracks() const { return tracks_; }
    int discNumber() const { return discNumber_; }

    // The sample of a channel (0 left, 1 right) of a frame counted from the start of a
    // track (1-based), for a track of frameCount frames on disc discNumber.
    static std::int16_t sampleAt(int discNumber, int track, std::int64_t frame,
                                 std::int64_t frameCount, int channel);

  private:
    void fillSector(std::int32_t lba, std::int16_t* out) const;

    QString name_;
    int discNumber_;
    std::vector<TrackInfo> tracks_;
};

}  // namespace cdaudio
