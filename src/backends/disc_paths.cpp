#include "backends/disc_paths.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "backends/cdio_source.h"
#include "backends/playlist.h"

namespace cdaudio {

namespace {

// How far below the folder the user chose albums are looked for: Artist/Album, or
// Collection/Artist/Album.
constexpr int AlbumDepth = 2;

bool holdsSound(const QDir& dir) {
    for (const QString& entry : dir.entryList(QDir::Files)) {
        if (isAudioFileName(entry) ||
            QFileInfo(entry).suffix().compare(QLatin1String("cue"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void albumFolders(const QDir& dir, int depth, QStringList* albums) {
    for (const QString& entry : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QDir below(dir.filePath(entry));
        if (holdsSound(below))
            *albums << below.path();
        else if (depth > 1)
            albumFolders(below, depth - 1, albums);
    }
}

}  // namespace

std::unique_ptr<DiscSource> openDiscPath(const QString& path, QString* error) {
    // A drive is a block device; anything else that is no file (/dev/null, a terminal, a
    // FIFO) is refused here, before libcdio would try it and say so in English.
    struct stat node {};
    if (!path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &node) == 0 &&
        !S_ISREG(node.st_mode) && !S_ISBLK(node.st_mode)) {
        if (error != nullptr)
            *error = QStringLiteral("«%1» no es una unidad de CD ni una imagen de disco.")
                         .arg(QFileInfo(path).filePath());
        return nullptr;
    }
    return CdioSource::open(path, error);
}

std::vector<OpenedDisc> openDiscs(const QString& path, const OpenOneDisc& openOne,
                                  QStringList* refusals) {
    std::vector<OpenedDisc> discs;
    const auto open = [&](const QString& one) {
        QString why;
        if (std::unique_ptr<DiscSource> disc = openOne(one, &why)) {
            discs.push_back({one, std::move(disc)});
        } else if (refusals != nullptr) {
            *refusals << (why.isEmpty() ? QStringLiteral("No se puede abrir «%1».")
                                              .arg(QDir::toNativeSeparators(one))
                                        : why);
        }
    };
    const QFileInfo info(path);
    if (info.isDir() && !holdsSound(QDir(path))) {
        QStringList albums;
        albumFolders(QDir(path), AlbumDepth, &albums);
        for (const QString& album : albums) open(album);
        if (!albums.isEmpty()) return discs;
    }
    open(path);
    return discs;
}

}  // namespace cdaudio
