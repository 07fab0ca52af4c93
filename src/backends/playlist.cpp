#include "backends/playlist.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <algorithm>
#include <limits>

#include "backends/cue_sheet.h"
#include "base/whole_file.h"

namespace cdaudio {

namespace {

// Far above any sheet or list of a disc's files, so that something else under its name
// is not read whole.
constexpr qint64 LargestSheet = 4 * 1024 * 1024;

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

// "http://...", "https://...", any scheme but file: (a drive letter has one letter only).
bool isWebAddress(const QString& line) {
    static const QRegularExpression scheme(QStringLiteral(R"(^[A-Za-z][A-Za-z0-9+.-]+://)"));
    return scheme.match(line).hasMatch() &&
           !line.startsWith(QLatin1String("file:"), Qt::CaseInsensitive);
}

void layOut(std::vector<AudioFileInfo> files, const QString& fallbackName, DiscLayout* layout) {
    layout->files = std::move(files);
    for (std::size_t f = 0; f < layout->files.size(); ++f) {
        const AudioFileInfo& info = layout->files[f];
        const QString title = info.title.isEmpty() ? titleFromFileName(info.path) : info.title;
        layout->startTrack(true, {title, info.performer});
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

QString quotedList(const QStringList& names) {
    QStringList quoted;
    for (const QString& name : names) quoted << QStringLiteral("«%1»").arg(name);
    return quoted.join(QStringLiteral(", "));
}

// The folder's audio files that none of the laid-out discs reads.
QStringList unnamedFiles(const QDir& dir, const QStringList& audio,
                         const std::vector<DiscLayout>& discs) {
    QStringList unnamed;
    for (const QString& entry : audio) {
        const QString path = QFileInfo(dir.filePath(entry)).canonicalFilePath();
        const bool named = std::any_of(discs.begin(), discs.end(), [&](const DiscLayout& disc) {
            return std::any_of(disc.files.begin(), disc.files.end(), [&](const AudioFileInfo& f) {
                return QFileInfo(f.path).canonicalFilePath() == path;
            });
        });
        if (!named) unnamed << entry;
    }
    return unnamed;
}

// A folder with a cue sheet is the sheet's disc: a rip of one file is split as the
// sheet says. Audio files the sheet does not name are not left out without a word, nor
// added to a disc they may not belong to.
bool readFolderSheet(const QDir& dir, const QString& folder, const QStringList& sheets,
                     const QStringList& audio, DiscLayout* layout, QString* error) {
    std::vector<DiscLayout> discs;
    for (const QString& sheet : sheets) {
        DiscLayout disc;
        QString why;
        if (readCueSheet(dir.filePath(sheet), &disc, &why)) {
            discs.push_back(std::move(disc));
        } else if (sheets.size() == 1) {
            return fail(error, why);
        }
    }
    const QStringList unnamed = unnamedFiles(dir, audio, discs);
    const QString left =
        unnamed.isEmpty()
            ? QString()
            : (unnamed.size() == 1 ? QStringLiteral(" Ninguna hoja nombra el archivo %1.")
                                   : QStringLiteral(" Ninguna hoja nombra los archivos %1."))
                  .arg(quotedList(unnamed));
    if (sheets.size() > 1) {
        return fail(error, QStringLiteral("La carpeta %1 tiene varias hojas CUE: %2. Abre con "
                                          "--drive la hoja que quieras.%3")
                               .arg(folder, quotedList(sheets), left));
    }
    if (!unnamed.isEmpty()) {
        return fail(error, QStringLiteral("La carpeta %1 tiene la hoja CUE %2, que no nombra %3. "
                                          "Abre con --drive la hoja para usar sus pistas, o "
                                          "cada archivo por su cuenta.")
                               .arg(folder, quotedList(sheets), quotedList(unnamed)));
    }
    *layout = std::move(discs.front());
    return true;
}

bool readFolder(const QString& path, DiscLayout* layout, QString* error) {
    const QDir dir(path);
    const QString folder = QStringLiteral("«%1»").arg(QFileInfo(path).fileName());
    if (!QFileInfo(path).isReadable() || !QFileInfo(path).isExecutable()) {
        return fail(error,
                    QStringLiteral("No tienes permiso para leer la carpeta %1.").arg(folder));
    }
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    if (entries.isEmpty())
        return fail(error, QStringLiteral("La carpeta %1 está vacía.").arg(folder));
    QStringList audio;
    QStringList sheets;
    for (const QString& entry : dir.entryList(QDir::Files, QDir::Name)) {
        if (isAudioFileName(entry)) audio << entry;
        if (QFileInfo(entry).suffix().compare(QLatin1String("cue"), Qt::CaseInsensitive) == 0)
            sheets << entry;
    }
    if (!sheets.isEmpty()) return readFolderSheet(dir, folder, sheets, audio, layout, error);
    std::vector<AudioFileInfo> files;
    for (const QString& entry : audio) {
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
    // Within a limit, and only from a file: a FIFO or a device in its place is refused
    // at once.
    QByteArray bytes;
    if (!files::readWhole(path, LargestSheet, &bytes).isEmpty())
        return fail(error, unreadableMessage(path, QStringLiteral("la lista")));
    const QString text = QString::fromUtf8(cueSheetText(bytes));
    const QDir dir = QFileInfo(path).dir();
    std::vector<AudioFileInfo> files;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        if (isWebAddress(line)) {
            return fail(error, QStringLiteral("La lista %1 nombra «%2», que es una dirección de "
                                              "internet: una lista solo puede nombrar archivos.")
                                   .arg(list, line));
        }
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
