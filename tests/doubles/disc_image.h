#pragma once
// Writes small disc images for the libcdio tests: one .bin holding every track and a
// .cue naming it, as libcdio reads them (one FILE line, upper-case keywords, NAME.cue
// next to NAME.bin). Audio tracks hold tones whose samples are a pure function of
// (track, frame, channel), so a test knows what every sector must read back as.

#include <QString>
#include <cstdint>
#include <vector>

#include "cdaudio/disc_source.h"

namespace cdaudio::testing {

struct ImageTrack {
    std::int32_t sectors = 0;
    bool audio = true;
};

class DiscImage {
  public:
    // disc tells the tones of one image from another's, so that a recording of two
    // discs shows which one played.
    explicit DiscImage(std::vector<ImageTrack> tracks, int disc = 0);
    // A disc of audio tracks of the given lengths in sectors.
    static DiscImage audio(std::vector<std::int32_t> sectors, int disc = 0);

    // Writes NAME.bin and NAME.cue into dir; returns the path of the .cue, or an empty
    // string when the files cannot be written.
    QString write(const QString& dir, const QString& name) const;
    // Writes NAME.bin (and NAME.cue) as write() does, and a cdrdao NAME.toc over the same
    // .bin carrying texts as CD-Text: the disc's album and discPerformer, and each
    // track's title and performer. cdrdao keeps CD-Text in ISO-8859-1, so every text must fit it.
    // Audio tracks only. Returns the path of the .toc, or an empty string.
    QString writeToc(const QString& dir, const QString& name, const DiscTexts& texts,
                     const QString& discPerformer = {}) const;

    // The table of contents the image describes: tracks one after the other from LBA 0.
    std::vector<TrackInfo> tableOfContents() const;
    std::int32_t totalSectors() const;

    // What reading sectorCount sectors from firstSector must give: the tones of audio
    // sectors, and zeros for data sectors and for sectors past the end of the disc.
    std::vector<std::int16_t> expectedSamples(std::int32_t firstSector,
                                              std::int32_t sectorCount) const;
    // The same for a range of absolute frames (the pregap counted, as a player gets them).
    std::vector<std::int16_t> expectedFrames(std::int64_t firstFrame, std::int64_t endFrame) const;

    // Sample of a channel (0 left, 1 right) of a frame counted from the start of track
    // (1-based). Never all zero over a sector, so an offset or a lost sector shows.
    std::int16_t toneSample(int track, std::int64_t frame, int channel) const;

  private:
    std::vector<ImageTrack> tracks_;
    int disc_ = 0;
};

}  // namespace cdaudio::testing
