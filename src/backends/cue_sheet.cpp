#include "backends/cue_sheet.h"

#include <dlfcn.h>
#include <libcue.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <memory>
#include <mutex>

#include "backends/cue_text.h"
#include "base/whole_file.h"

namespace cdaudio {

namespace {

// Far above any sheet or list of a disc's files, so that something else under its name
// is not read whole.
constexpr qint64 LargestSheet = 4 * 1024 * 1024;

constexpr std::int64_t FramesPerCueFrame = FramesPerSector;

// libcdio exports a cdtext_get of its own, with another signature, and an executable
// that links both binds the name to whichever library the linker met first: a call by
// name could land in libcdio and crash. libcue's own is looked up in libcue itself,
// found through a function only libcue has.
using CueTextGetter = const char* (*)(enum Pti, const Cdtext*);

CueTextGetter cueTextGetter() {
    static const CueTextGetter getter = []() -> CueTextGetter {
        Dl_info where{};
        if (dladdr(reinterpret_cast<void*>(&cd_get_cdtext), &where) == 0 ||
            where.dli_fname == nullptr)
            return nullptr;
        void* libcue = dlopen(where.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
        if (libcue == nullptr) return nullptr;
        // The library stays loaded for the program's life: it is linked in.
        void* symbol = dlsym(libcue, "cdtext_get");
        dlclose(libcue);
        return reinterpret_cast<CueTextGetter>(symbol);
    }();
    return getter;
}

const char* cueText(enum Pti field, const Cdtext* cdtext) {
    const CueTextGetter getter = cueTextGetter();
    return getter != nullptr && cdtext != nullptr ? getter(field, cdtext) : nullptr;
}

bool fail(QString* error, const QString& text) {
    if (error != nullptr) *error = text;
    return false;
}

// What 0x80..0x9F stand for in Windows-1252 (0 where it has no character); the rest is
// Latin-1.
constexpr char16_t Windows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

QString fromWindows1252(const QByteArray& bytes) {
    QString text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        const char16_t u = b >= 0x80 && b < 0xA0 ? Windows1252High[b - 0x80] : char16_t(b);
        text.append(QChar(u == 0 ? char16_t(0xFFFD) : u));
    }
    return text;
}

// Bytes a sector of a data track's mode holds, where it is not a raw 2352; 0 otherwise.
int dataSectorBytes(enum TrackMode mode) {
    switch (mode) {
        case MODE_MODE1:
        case MODE_MODE2_FORM1:
            return 2048;
        case MODE_MODE2:
            return 2336;
        case MODE_MODE2_FORM2:
            return 2324;
        case MODE_MODE2_FORM_MIX:
            return 2332;
        default:
            return 0;
    }
}

struct CdDeleter {
    void operator()(Cd* cd) const { cd_delete(cd); }
};

// libcue's parser keeps its state in globals.
std::mutex& parserMutex() {
    static std::mutex mutex;
    return mutex;
}

QString text(const char* utf8) {
    return utf8 == nullptr ? QString() : QString::fromUtf8(utf8).trimmed();
}

// A named file next to the sheet; a sheet written on Windows may differ in case or use
// backslashes.
QString resolve(const QDir& dir, const QString& name) {
    QString relative = name;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString direct = dir.filePath(relative);
    if (QFileInfo::exists(direct)) return direct;
    const QFileInfo wanted(direct);
    const QDir parent = wanted.dir();
    for (const QString& entry : parent.entryList(QDir::Files)) {
        if (entry.compare(wanted.fileName(), Qt::CaseInsensitive) == 0)
            return parent.filePath(entry);
    }
    return direct;
}

struct CueTrack {
    int file = 0;
    std::int64_t index0 = -1;  // frames into the file of INDEX 01's file, or of the one before
    std::int64_t index1 = 0;
    std::int64_t pregapSilence = 0;
    std::int64_t postgapSilence = 0;
    bool audio = true;
    TrackText text;
};

// The mark is a line of its own, its words as written (any case, any spacing).
bool marksSilenceBetweenTracks(const QByteArray& sheet) {
    const QList<QByteArray> mark = QByteArray(SilenceBetweenTracksMark).split(' ');
    for (const QByteArray& line : sheet.split('\n')) {
        const QList<QByteArray> words = line.simplified().toUpper().split(' ');
        if (words == mark) return true;
    }
    return false;
}

}  // namespace

QByteArray cueSheetText(const QByteArray& bytes) {
    // Some Windows programs write UTF-16, always with its byte-order mark.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE
                                                          : QStringDecoder::Utf16BE);
        const QString text = utf16.decode(bytes.mid(2));
        if (!utf16.hasError()) return text.toUtf8();
    }
    QByteArray body = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString asUtf8 = utf8.decode(body);
    if (!utf8.hasError()) return body;
    return fromWindows1252(body).toUtf8();
}

bool readCueSheet(const QString& path, DiscLayout* layout, QString* error) {
    const QString sheetName = quotedFile(path);
    // Within a limit, and only from a file: a FIFO or a device in its place is refused
    // at once.
    QByteArray bytes;
    if (!files::readWhole(path, LargestSheet, &bytes).isEmpty())
        return fail(error, unreadableMessage(path, QStringLiteral("la hoja")));
    CheckedCue checked;
    if (!checkCueText(bytes, sheetName, &checked, error)) return false;
    const QHash<QString, QString>& types = checked.fileTypes;

    std::unique_ptr<Cd, CdDeleter> cd;
    {
        // Its scanner keeps its state from one sheet to the next: after a sheet that ends
        // in the middle of a line it would take the next sheet's first word for a name and
        // lose that line. A REM line first brings it back to the start of a line, whatever
        // the sheet before left (and reads as a comment).
        const QByteArray sheet = QByteArrayLiteral("REM\n") + checked.text;
        std::lock_guard lock(parserMutex());
        cd.reset(cue_parse_string(sheet.constData()));
    }
    if (cd == nullptr || cd_get_ntrack(cd.get()) < 1)
        return fail(error, QStringLiteral("La hoja %1 no es una hoja CUE válida.").arg(sheetName));

    const QDir dir = QFileInfo(path).dir();
    QHash<QString, int> fileIndex;
    std::vector<CueTrack> tracks;
    const int count = cd_get_ntrack(cd.get());
    for (int t = 1; t <= count; ++t) {
        const Track* track = cd_get_track(cd.get(), t);
        const QString name = text(track_get_filename(track));
        if (name.isEmpty())
            return fail(error, QStringLiteral("La hoja %1 no dice en qué archivo está la pista %2.")
                                   .arg(sheetName)
                                   .arg(t));
        const bool newFile = !fileIndex.contains(name);
        if (newFile) {
            const QString type = types.value(name);
            const FileKind kind = type == QLatin1String("BINARY")     ? FileKind::RawLittleEndian
                                  : type == QLatin1String("MOTOROLA") ? FileKind::RawBigEndian
                                                                      : FileKind::Sound;
            const QString filePath = resolve(dir, name);
            if (!QFileInfo(filePath).isFile()) {
                return fail(error,
                            QStringLiteral("La hoja %1 nombra el archivo «%2», que no existe.")
                                .arg(sheetName, name));
            }
            // Its own text is no sound: read as raw sectors, it would be a disc of noise.
            if (QFileInfo(filePath).canonicalFilePath() == QFileInfo(path).canonicalFilePath()) {
                return fail(error, QStringLiteral("La hoja %1 se nombra a sí misma como el archivo "
                                                  "de sus pistas, y no tiene sonido.")
                                       .arg(sheetName));
            }
            AudioFileInfo info;
            if (!probeAudioFile(filePath, kind, &info, error)) return false;
            fileIndex.insert(name, int(layout->files.size()));
            layout->files.push_back(info);
        }
        CueTrack cue;
        cue.file = fileIndex.value(name);
        const enum TrackMode mode = track_get_mode(track);
        cue.audio = mode == MODE_AUDIO;
        AudioFileInfo& file = layout->files[std::size_t(cue.file)];
        const bool raw =
            file.kind == FileKind::RawLittleEndian || file.kind == FileKind::RawBigEndian;
        // A data track of smaller sectors (an ISO image of 2048 bytes a sector) in a file of
        // its own is never read: only its length in sectors counts.
        if (const int bytes = dataSectorBytes(mode); bytes > 0 && raw && newFile) {
            file.kind = FileKind::DataSectors;
            file.frames = file.size / bytes * FramesPerSector;
        } else if (file.kind == FileKind::DataSectors ||
                   (!cue.audio && (!raw || (mode != MODE_MODE1_RAW && mode != MODE_MODE2_RAW)))) {
            return fail(error, QStringLiteral("La pista %1 de la hoja %2 es de datos en un formato "
                                              "que no se puede leer: sus sectores han de ser de "
                                              "2352 bytes, o estar en un archivo solo suyo.")
                                   .arg(t)
                                   .arg(sheetName));
        }
        cue.index1 = track_get_index(track, 1) * FramesPerCueFrame;
        const long index0 = track_get_index(track, 0);
        if (index0 >= 0) cue.index0 = index0 * FramesPerCueFrame;
        // libcue counts an INDEX 00 stretch as pregap too; only a PREGAP line is silence.
        if (index0 < 0 && track_get_zero_pre(track) > 0)
            cue.pregapSilence = track_get_zero_pre(track) * FramesPerCueFrame;
        if (track_get_zero_post(track) > 0)
            cue.postgapSilence = track_get_zero_post(track) * FramesPerCueFrame;
        const Cdtext* cdtext = track_get_cdtext(track);
        cue.text.title = text(cueText(PTI_TITLE, cdtext));
        cue.text.performer = text(cueText(PTI_PERFORMER, cdtext));
        if (cue.index1 < 0 || cue.index1 >= layout->files[std::size_t(cue.file)].frames) {
            return fail(error,
                        QStringLiteral("La hoja %1 pone la pista %2 más allá del final de %3.")
                            .arg(sheetName)
                            .arg(t)
                            .arg(quotedFile(layout->files[std::size_t(cue.file)].path)));
        }
        if (!tracks.empty() && tracks.back().file == cue.file && cue.index1 <= tracks.back().index1)
            return fail(error, QStringLiteral("Las pistas %1 y %2 de la hoja %3 no van en orden.")
                                   .arg(t - 1)
                                   .arg(t)
                                   .arg(sheetName));
        tracks.push_back(cue);
    }

    const bool silenceBetween = marksSilenceBetweenTracks(cueSheetText(bytes));
    const Cdtext* discText = cd_get_cdtext(cd.get());
    const QString discPerformer = text(cueText(PTI_PERFORMER, discText));
    layout->album = text(cueText(PTI_TITLE, discText));
    // Where the track before stopped: the disc starts at the first track's INDEX 01, and
    // whatever lies before it in the file is not on the disc.
    std::int64_t cursor = tracks.front().index1;
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        const CueTrack& cue = tracks[t];
        const AudioFileInfo& info = layout->files[std::size_t(cue.file)];
        if (t > 0) {
            const CueTrack& before = tracks[t - 1];
            const bool sameFile = before.file == cue.file;
            // The track before runs up to this one's pregap, and takes its silences.
            const std::int64_t pregapStart =
                sameFile && cue.index0 >= 0 && cue.index0 <= cue.index1 ? cue.index0 : cue.index1;
            if (sameFile) {
                layout->appendFile(before.file, cursor, pregapStart);
            } else {
                layout->appendFile(before.file, cursor);
            }
            // Only between songs: a data track's pregap may hold its bytes, and is silenced
            // as part of a data track.
            if (silenceBetween && before.audio && cue.audio) layout->endTrackHere();
            layout->appendSilence(before.postgapSilence + cue.pregapSilence);
            layout->appendFile(cue.file, sameFile ? pregapStart : 0, cue.index1);
        }
        // One file to a track: the file's own tags fill what the sheet leaves out.
        const bool ownFile = (t == 0 || tracks[t - 1].file != cue.file) &&
                             (t + 1 == tracks.size() || tracks[t + 1].file != cue.file);
        TrackText texts = cue.text;
        if (texts.title.isEmpty() && ownFile) texts.title = info.title;
        if (texts.title.isEmpty() && ownFile && info.kind == FileKind::Sound)
            texts.title = titleFromFileName(info.path);
        if (texts.performer.isEmpty()) texts.performer = ownFile ? info.performer : QString();
        if (texts.performer.isEmpty()) texts.performer = discPerformer;
        layout->startTrack(cue.audio, texts);
        cursor = cue.index1;
    }
    layout->appendFile(tracks.back().file, cursor);
    layout->appendSilence(tracks.back().postgapSilence);
    if (layout->album.isEmpty()) layout->album = layout->files.front().album;
    layout->name = layout->album.isEmpty() ? QFileInfo(path).fileName() : layout->album;
    return true;
}

}  // namespace cdaudio
