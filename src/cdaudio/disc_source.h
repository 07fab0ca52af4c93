#pragma once
// A disc as the device layer reads it: its table of contents and its audio.
// Addresses are in sectors from the start of the disc's program area (LBA); a sector
// holds 588 stereo frames of 16-bit samples at 44 100 frames per second (2352 bytes).

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

#include "cdaudio/frames.h"

namespace cdaudio {

inline constexpr int FramesPerSector = 588;
inline constexpr int SectorsPerSecond = 75;
// The lead-in gap before LBA 0; device positions count it, as drives report them.
inline constexpr int PregapSectors = 150;

struct TrackInfo {
    std::int32_t firstSector = 0;  // LBA of the track's first sector
    std::int32_t sectorCount = 0;
    bool audio = true;
};

// What a disc says about itself beyond its audio: the album, and per track (in table
// order) its title and performer. Any of them may be empty.
struct TrackText {
    QString title;
    QString performer;
};
struct DiscTexts {
    QString album;
    std::vector<TrackText> tracks;
};

class DiscSource {
  public:
    virtual ~DiscSource() = default;
    // A short name for the drive window: the file name of an image, the album of a
    // demo disc, the device path of a drive.
    virtual QString name() const = 0;
    // Re-reads the table of contents when the medium may have changed (a real drive);
    // returns the tracks now present. Empty: no disc, or the tray is open.
    virtual std::vector<TrackInfo> tableOfContents() = 0;
    // Reads sectorCount sectors from firstSector into out (interleaved stereo 16-bit,
    // FramesPerSector * 2 samples per sector). Returns false and sets error (Spanish,
    // for the user) when the read fails. May be called from a worker thread.
    virtual bool readSectors(std::int32_t firstSector, std::int32_t sectorCount, std::int16_t* out,
                             QString* error) = 0;
    // Takes the disc out where the source itself can (a real drive's tray).
    virtual void eject() {}
    // A real drive: it stays in the changer, its tray opens on eject and any disc can be
    // put in it. Everything else (an image, a folder, a cue sheet, a playlist, a demo
    // disc) is a loose disc that the user puts into the drive and takes out.
    virtual bool isDrive() const { return false; }
    // Titles and performers where the medium carries them (tags, a cue sheet); none for
    // a plain CD.
    virtual DiscTexts texts() const { return {}; }
    // What tells this disc's audio apart from any other disc's, for results kept between
    // runs: by default the whole table of contents (every track's start, length and kind),
    // which tells two pressings apart far better than their total length. A source whose
    // audio can change under the same table (files) adds what would show that.
    virtual QByteArray cacheIdentity() { return tocIdentity(tableOfContents()); }

    // Whether reads of different places may take turns at no cost. Not for a drive (it
    // seeks) nor an image read through cdio-paranoia (a jump starts its session afresh);
    // a file disc decodes wherever it is asked.
    virtual bool readsInterleaveFreely() const { return false; }

    static QByteArray tocIdentity(const std::vector<TrackInfo>& toc) {
        QByteArray text("toc");
        for (const TrackInfo& t : toc) {
            text += ' ' + QByteArray::number(t.firstSector) + '+' +
                    QByteArray::number(t.sectorCount) + (t.audio ? 'a' : 'd');
        }
        return text;
    }
};

}  // namespace cdaudio
