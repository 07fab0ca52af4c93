#pragma once
// The measured songs kept between runs, under the user's cache folder: one small JSON
// file per disc, named after a hash of the disc's identity (its whole table of contents,
// and for files their sizes and times) and holding that identity in full, so that two
// discs never share figures. A song is known by its exact frame range on its disc.
// Every write replaces the file whole (files::writeWhole). The files are data, not truth:
// every figure read is checked (a number, finite, within what a song can measure), and a
// song whose figures fail is not found, so it is measured again and written back good.

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

#include "cdaudio/cd_audio_device.h"
#include "levels/loudness.h"

namespace levels {

struct CachedSong {
    QByteArray discIdentity;
    cdaudio::FrameRange frames;
    SongLevel level;
};

class LevelCache {
  public:
    // folder: where the files go; created when first written.
    explicit LevelCache(QString folder) : folder_(std::move(folder)) {}
    // The program's own: "volumen" in QStandardPaths::CacheLocation (~/.cache/Grabeta).
    static QString defaultFolder();

    // The song's figures, where its disc's file holds them and they pass the check.
    std::optional<SongLevel> find(const QByteArray& discIdentity,
                                  const cdaudio::FrameRange& frames) const;
    // Adds the songs to their discs' files (what a file held stays). false, with the
    // reason in error, when a file could not be written whole; the file is then as it was.
    bool store(const std::vector<CachedSong>& songs, QString* error) const;

    const QString& folder() const { return folder_; }

  private:
    QString fileFor(const QByteArray& discIdentity) const;

    QString folder_;
};

}  // namespace levels
