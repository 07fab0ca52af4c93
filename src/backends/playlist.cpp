#include "backends/playlist.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <algorithm>
#include <limits>

#include "backends/cue_sheet.h"

namespace cdaudio {

namespace {

bool fail(QString* error, const QString& text) {
    if (error != nullptr) *error = text;
    return false;
}

// The album, when every track says the same one.
QString commonAlbum(const std::vector<AudioFileInfo>& files) {
    QString album = files.front().album;
    for (const AudioFileInfo& file : files)
        if (file.album != album) return {};
    return album;
}

void layOut(std::vector<AudioFileInfo> files, const QString& fallbackName, DiscLayout* layout) {
    layout->files = std::move(files);
    for (std::size_t f = 0; f < layout->files.size(); ++f) {
        const AudioFileInfo& info = layout->files[f];
        layout->startTrack(true, {info.title, info.performer});
        layout->appendFile(int(f), 0);
    }
    layout->album = commonAlbum(layout->files);
    layout->name = layout->album.isEmpty() ? fallbackName : layout->album;
}

}  // namespace

bool isAudioFileName(const QString& name) {
    static const QStringList suffixes = {QStringLiteral("wav"),  QStringLiteral("wave"),
                                         QStringLiteral("flac"), QStringLiteral("aif"),
                                         QStringLiteral("aiff"), QStringLiteral("aifc"),
                                         QStringLiteral("ogg"),  QStringLiteral("oga"),
                                         QStringLiteral("opus"), QStringLiteral("mp3")};
    return suffixes.contains(QFileInfo(name).suffix().toLower());
}

bool readFolder(const QString& path, DiscLayout* layout, QString* error) {
    const QDir dir(path);
    const QString folder = QStringLiteral("«%1»").arg(QFileInfo(path).fileName());
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    if (entries.isEmpty())
        return fail(error, QStringLiteral("La carpeta %1 está vacía.").arg(folder));
    std::vector<AudioFileInfo> files;
    for (const QString& entry : dir.entryList(QDir::Files, QDir::Name)) {
        if (!isAudioFileName(entry)) continue;
        AudioFileInfo info;
        if (!probeAudioFile(dir.filePath(entry), FileKind::Sound, &info, error)) return false;
        files.push_back(std::move(info));
    }
    if (files.empty()) {
        return fail(error,
                    QStringLiteral("La carpeta %1 no tiene ningún archivo de sonido.").arg(folder));
    }
    std::stable_sort(
        files.begin(), files.end(), [](const AudioFileInfo& a, const AudioFileInfo& b) {
            // Files without a track number go after the numbered ones.
            const auto key = [](const AudioFileInfo& f) {
                return f.trackNumber > 0 ? f.trackNumber : std::numeric_limits<int>::max();
            };
            return key(a) < key(b);
        });
    layOut(std::move(files), QFileInfo(path).fileName(), layout);
    return true;
}

bool readPlaylist(const QString& path, DiscLayout* layout, QString* error) {
    const QString list = quotedFile(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("No se puede leer la lista %1.").arg(list));
    const QString text = QString::fromUtf8(cueSheetText(file.readAll()));
    const QDir dir = QFileInfo(path).dir();
    std::vector<AudioFileInfo> files;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        QString entry = line.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)
                            ? QUrl(line).toLocalFile()
                            : line;
        entry.replace(QLatin1Char('\\'), QLatin1Char('/'));
        const QString target = dir.filePath(entry);
        if (!QFileInfo(target).isFile()) {
            return fail(error,
                        QStringLiteral("La lista %1 nombra «%2», que no existe.").arg(list, line));
        }
        AudioFileInfo info;
        if (!probeAudioFile(target, FileKind::Sound, &info, error)) return false;
        files.push_back(std::move(info));
    }
    if (files.empty())
        return fail(error, QStringLiteral("La lista %1 no tiene ninguna canción.").arg(list));
    layOut(std::move(files), QFileInfo(path).fileName(), layout);
    return true;
}

bool readSingleFile(const QString& path, DiscLayout* layout, QString* error) {
    AudioFileInfo info;
    if (!probeAudioFile(path, FileKind::Sound, &info, error)) return false;
    std::vector<AudioFileInfo> files;
    files.push_back(std::move(info));
    layOut(std::move(files), QFileInfo(path).fileName(), layout);
    return true;
}

}  // namespace cdaudio
