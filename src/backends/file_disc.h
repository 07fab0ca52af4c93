#pragma once
// Audio files as a disc of the changer: a folder (a track per file), a cue sheet (a rip
// or a CD image) or an M3U playlist. The table of contents comes from the files'
// headers when the disc is opened; the audio is decoded as it is read.

#include <QString>
#include <map>
#include <memory>
#include <mutex>

#include "backends/disc_layout.h"
#include "cdaudio/disc_source.h"

namespace cdaudio {

class FileDisc : public DiscSource {
  public:
    explicit FileDisc(DiscLayout layout);
    ~FileDisc() override;

    QString name() const override { return layout_.name; }
    std::vector<TrackInfo> tableOfContents() override { return toc_; }
    // Sectors past the end of the disc, and of data tracks, read as silence. Fails, naming the
    // file, when a file has gone or changed since the disc was opened.
    bool readSectors(std::int32_t firstSector, std::int32_t sectorCount, std::int16_t* out,
                     QString* error) override;
    DiscTexts texts() const override;
    // The table of contents and each file's path, size and time of change: a file edited
    // in place (a new rip, other tags) is another disc.
    QByteArray cacheIdentity() override;
    bool readsInterleaveFreely() const override { return true; }

    const DiscLayout& layout() const { return layout_; }

  private:
    bool readPiece(const LayoutPiece& piece, std::int64_t offset, std::int64_t count,
                   std::int16_t* out, QString* error);
    void silenceDataTracks(std::int32_t firstSector, std::int32_t sectorCount,
                           std::int16_t* out) const;

    const DiscLayout layout_;
    const std::vector<TrackInfo> toc_;
    std::vector<std::int64_t> pieceStarts_;
    // Open decoders by file, the one last read kept for the next read to go on with.
    std::mutex mutex_;
    int openFile_ = -1;
    std::unique_ptr<AudioDecoder> decoder_;
};

// Opens path as a file disc when it is a folder, a cue sheet, an M3U playlist or an
// audio file. nullptr with an empty error when it is none of those (a drive, another
// kind of image); nullptr with the reason in error when it is one but cannot be played.
std::unique_ptr<DiscSource> openFileDisc(const QString& path, QString* error);

}  // namespace cdaudio
