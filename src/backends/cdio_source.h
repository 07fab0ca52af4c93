#pragma once
// The disc in a real CD drive, or a disc image (.cue/.bin, .toc, .nrg), read through
// libcdio; audio sectors are read through cdio-paranoia, which checks and repairs
// what the drive returns. For a drive the table of contents follows the medium: it is
// read again when the disc changes, and is empty with no disc or an open tray.
// Every call may come from any thread; they take turns on the libcdio handle.

#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "cdaudio/disc_source.h"

namespace cdaudio {

// Between the sessions of an enhanced CD (its audio, then its data) lie the first
// session's lead-out and the second's lead-in and pregap: 11 400 sectors that belong to
// no track and that a drive cannot read as audio. A drive's table of contents runs the
// last audio track up to the data track that starts the last session; this ends it
// before that gap.
inline constexpr std::int32_t SessionGapSectors = 11400;
std::vector<TrackInfo> withoutSessionGap(std::vector<TrackInfo> toc, std::int32_t lastSessionStart);

class CdioSource : public DiscSource {
  public:
    // Opens a drive (a device path; empty for the drive libcdio finds first) or a disc
    // image file. nullptr, with the reason in error (Spanish, naming the path), when it
    // cannot be opened.
    static std::unique_ptr<CdioSource> open(const QString& path, QString* error);
    ~CdioSource() override;

    QString name() const override;
    std::vector<TrackInfo> tableOfContents() override;
    // Sectors outside the audio tracks (data tracks, past the lead-out, no disc) read as
    // silence: libcdio cuts a read past the lead-out short without saying so.
    bool readSectors(std::int32_t firstSector, std::int32_t sectorCount, std::int16_t* out,
                     QString* error) override;
    // Opens the tray of a drive; an image stays where it is (the changer takes it out).
    // Never waits for a read in progress: the tray opens when that read is over.
    void eject() override;
    // The disc's CD-Text: read with the table of contents, so asking never waits for
    // the drive.
    DiscTexts texts() const override;

    bool isDrive() const override { return !image_; }

    bool isImage() const { return image_; }
    // The device or image path libcdio opened.
    QString path() const { return path_; }

  private:
    struct Disc;  // the libcdio handle and what hangs off it
    CdioSource(QString path, bool image, std::unique_ptr<Disc> disc);

    // With mutex_ held.
    void reopenDrive();
    bool readAudioSector(std::int32_t lba, std::int16_t* out, QString* error);
    bool isAudio(std::int32_t lba) const;
    void ejectNow();
    // Whether the image's data file still holds all it held when opened.
    bool imageIntact(QString* error) const;
    // With mutex_ held: the disc's table and texts, as tableOfContents() and texts() give
    // them from now on.
    void setDisc(std::vector<TrackInfo> toc, DiscTexts texts);

    const QString path_;
    const bool image_;
    std::unique_ptr<Disc> disc_;  // none for a drive whose tray was opened
    QString dataFile_;            // of an image: the file its sectors are in
    qint64 dataSize_ = 0;         // that file's size when the image was opened
    std::atomic<bool> ejectAsked_{false};
    // Held by a read for as long as it takes (seconds of retries on a scratch), and by
    // whatever changes the disc.
    mutable std::mutex mutex_;
    // The table and the texts are changed with both mutexes held, so that a holder of
    // mutex_ reads them as they are, and anyone else through discMutex_ alone: the window
    // asks for them while a read holds mutex_, and a drive's Eject may clear them then.
    mutable std::mutex discMutex_;
    std::vector<TrackInfo> toc_;
    DiscTexts texts_;
};

}  // namespace cdaudio
