#include "backends/file_disc.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "backends/cue_sheet.h"
#include "backends/playlist.h"

namespace cdaudio {

namespace {

constexpr std::size_t SamplesPerFrame = 2;

// The file still looks as it did when the disc was opened.
bool unchanged(const AudioFileInfo& info) {
    const QFileInfo now(info.path);
    return now.isFile() && now.size() == info.size && now.lastModified() == info.modified;
}

}  // namespace

FileDisc::FileDisc(DiscLayout layout)
    : layout_(std::move(layout)), toc_(layout_.tableOfContents()) {
    std::int64_t start = 0;
    for (const LayoutPiece& piece : layout_.pieces) {
        pieceStarts_.push_back(start);
        start += piece.frames;
    }
}

FileDisc::~FileDisc() = default;

DiscTexts FileDisc::texts() const {
    DiscTexts texts;
    texts.album = layout_.album;
    for (const DiscLayout::Track& track : layout_.tracks) texts.tracks.push_back(track.text);
    return texts;
}

QByteArray FileDisc::cacheIdentity() {
    // The files as they were when the disc was opened: a read fails once they change, so
    // what was measured is what these describe.
    QByteArray text = tocIdentity(toc_);
    for (const AudioFileInfo& file : layout_.files) {
        text += " file " + file.path.toUtf8() + ' ' + QByteArray::number(file.size) + ' ' +
                QByteArray::number(file.modified.toMSecsSinceEpoch());
    }
    for (const LayoutPiece& piece : layout_.pieces) {
        text += " piece " + QByteArray::number(piece.file) + ' ' +
                QByteArray::number(piece.fileFirst) + ' ' + QByteArray::number(piece.frames);
    }
    return text;
}

bool FileDisc::readSectors(std::int32_t firstSector, std::int32_t sectorCount, std::int16_t* out,
                           QString* error) {
    std::lock_guard lock(mutex_);
    const std::int64_t first = std::int64_t(firstSector) * FramesPerSector;
    const std::int64_t end = first + std::int64_t(sectorCount) * FramesPerSector;
    std::fill(out, out + std::size_t(end - first) * SamplesPerFrame, std::int16_t{0});
    auto it = std::upper_bound(pieceStarts_.begin(), pieceStarts_.end(), first);
    std::size_t p = it == pieceStarts_.begin() ? 0 : std::size_t(it - pieceStarts_.begin()) - 1;
    for (; p < layout_.pieces.size() && pieceStarts_[p] < end; ++p) {
        const LayoutPiece& piece = layout_.pieces[p];
        const std::int64_t from = std::max(first, pieceStarts_[p]);
        const std::int64_t to = std::min(end, pieceStarts_[p] + piece.frames);
        if (piece.file < 0 || to <= from) continue;
        std::int16_t* target = out + std::size_t(from - first) * SamplesPerFrame;
        if (!readPiece(piece, from - pieceStarts_[p], to - from, target, error)) return false;
    }
    silenceDataTracks(firstSector, sectorCount, out);
    return true;
}

// A data track's sectors are not sound: as a drive's, they read as silence.
void FileDisc::silenceDataTracks(std::int32_t firstSector, std::int32_t sectorCount,
                                 std::int16_t* out) const {
    const std::int64_t end = std::int64_t(firstSector) + sectorCount;
    for (const TrackInfo& track : toc_) {
        if (track.audio) continue;
        const std::int64_t from = std::max<std::int64_t>(firstSector, track.firstSector);
        const std::int64_t to =
            std::min<std::int64_t>(end, std::int64_t(track.firstSector) + track.sectorCount);
        if (to <= from) continue;
        const std::size_t samples = std::size_t(FramesPerSector) * SamplesPerFrame;
        std::fill(out + std::size_t(from - firstSector) * samples,
                  out + std::size_t(to - firstSector) * samples, std::int16_t{0});
    }
}

bool FileDisc::readPiece(const LayoutPiece& piece, std::int64_t offset, std::int64_t count,
                         std::int16_t* out, QString* error) {
    const AudioFileInfo& info = layout_.files[std::size_t(piece.file)];
    // An open file that is replaced or cut keeps reading its old contents, or short:
    // look at it every time, not only when opening it.
    if (openFile_ == piece.file && !unchanged(info)) {
        decoder_.reset();
        openFile_ = -1;
    }
    if (openFile_ != piece.file) {
        decoder_.reset();
        openFile_ = -1;
        QString why;
        decoder_ = AudioDecoder::open(info, &why);
        if (decoder_ == nullptr) {
            if (error != nullptr) *error = why;
            return false;
        }
        openFile_ = piece.file;
    }
    if (!decoder_->read(piece.fileFirst + offset, count, out, error)) {
        decoder_.reset();
        openFile_ = -1;
        return false;
    }
    return true;
}

std::unique_ptr<DiscSource> openFileDisc(const QString& path, QString* error) {
    const QString clean = QDir::cleanPath(path);
    const QFileInfo info(clean);
    const QString suffix = info.suffix().toLower();
    DiscLayout layout;
    bool ok = false;
    if (info.isDir()) {
        ok = readFolder(clean, &layout, error);
    } else if (suffix == QLatin1String("cue")) {
        if (!info.isFile()) {
            if (error != nullptr) *error = QStringLiteral("No existe %1.").arg(quotedFile(clean));
            return nullptr;
        }
        ok = readCueSheet(clean, &layout, error);
    } else if (suffix == QLatin1String("m3u") || suffix == QLatin1String("m3u8")) {
        if (!info.isFile()) {
            if (error != nullptr) *error = QStringLiteral("No existe %1.").arg(quotedFile(clean));
            return nullptr;
        }
        ok = readPlaylist(clean, &layout, error);
    } else if (isAudioFileName(clean)) {
        if (!info.isFile()) {
            if (error != nullptr) *error = unreadableMessage(clean, QStringLiteral("el archivo"));
            return nullptr;
        }
        ok = readSingleFile(clean, &layout, error);
    } else {
        if (error != nullptr) error->clear();
        return nullptr;
    }
    if (!ok) return nullptr;
    return std::make_unique<FileDisc>(std::move(layout));
}

}  // namespace cdaudio
