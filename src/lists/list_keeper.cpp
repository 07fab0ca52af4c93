/*
 * Captures the window's song list, turns it into bytes, and writes them to disk when they differ
 * from written_, the bytes of the last write. The first write goes through a lock on path_; a null
 * lock_ means that this window has no file of its own yet. Bringing a list back runs in a fixed
 * order: read the file, replace the list with bringBack, take over a recovered file if its lock is
 * free, call listChanged, add the list's discs, then name those still missing. While restore_ sets
 * the controls, restoring_ keeps listChanged from writing a half-restored list.
 */
#include "lists/list_keeper.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <limits>

#include "base/whole_file.h"
#include "catalogue/time_values.h"
#include "lists/list_capture.h"

namespace lists {

namespace {

const QString Filter = QStringLiteral("Listas de Grabeta (*.json);;Todos los archivos (*)");
const QString Error = QStringLiteral("Error");
const QString Notice = QStringLiteral("Aviso");
// Far above the longest list the program can make (999 songs, long titles), so reading
// stops early on a file that is something else.
constexpr qint64 LargestFile = 64LL * 1024 * 1024;
// The last lists kept: every window's and session's, newest first.
constexpr int KeptLastLists = 10;
// The pattern must keep matching the names newLastListFile builds, or those files would be neither
// offered nor pruned. It ends in .json, so the lock files, which end in .json.lock, stay out of
// the result.
const QString LastListPattern = QStringLiteral("ultima-lista*.json");

QString lockPath(const QString& file) {
    return file + QStringLiteral(".lock");
}

}  // namespace

QString writeWhole(const QString& path, const QByteArray& bytes) {
    return files::writeWhole(path, bytes);
}

ReadOutcome readListFile(const QString& path) {
    const QString cannot = QStringLiteral("No se puede abrir esta lista: %1.");
    QByteArray bytes;
    if (const QString why = files::readWhole(
            path, LargestFile, &bytes,
            QStringLiteral("el archivo es demasiado grande para ser una lista de Grabeta"));
        !why.isEmpty())
        return {std::nullopt, cannot.arg(why)};
    return readList(bytes);
}

// Named by the moment and the process, so that no two windows, of this session or of
// another, ever pick the same file.
QString newLastListFile(const QString& folder) {
    static int made = 0;
    ++made;
    const QString stamp =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    // The first pass adds no suffix; if process 4321 finds its name ending in -4321-2.json taken,
    // it tries -4321-2-1.json, then -4321-2-2.json.
    for (int extra = 0;; ++extra) {
        const QString name = QStringLiteral("ultima-lista-%1-%2-%3%4.json")
                                 .arg(stamp)
                                 .arg(QCoreApplication::applicationPid())
                                 .arg(made)
                                 .arg(extra == 0 ? QString() : QStringLiteral("-%1").arg(extra));
        QString path = QDir(folder).filePath(name);
        // The lock counts too, because claimFile takes it before the list is written: for a moment
        // a name can be in use with only its lock on disk.
        if (!QFileInfo::exists(path) && !QFileInfo::exists(lockPath(path))) return path;
    }
}

QStringList lastListFiles(const QString& folder) {
    QFileInfoList found =
        QDir(folder).entryInfoList(QStringList{LastListPattern}, QDir::Files, QDir::NoSort);
    // Files with the same time are ordered by name, descending. The names carry a UTC stamp of
    // fixed width, so the later stamp comes first.
    std::stable_sort(found.begin(), found.end(), [](const QFileInfo& a, const QFileInfo& b) {
        if (a.lastModified() != b.lastModified()) return a.lastModified() > b.lastModified();
        return a.fileName() > b.fileName();
    });
    QStringList paths;
    for (const QFileInfo& info : found) paths << info.filePath();
    return paths;
}

// Only picks a name here: neither the lock nor the file is made until listChanged has something to
// write. path_ is built from the member folder_, since the parameter has been moved from by then,
// so folder_ must stay declared before path_.
ListKeeper::ListKeeper(catalogue::Context context, ListRestore& restore,
                       forms::FileDialogs& dialogs, forms::Chooser& chooser, QString folder)
    : c_(context),
      restore_(restore),
      dialogs_(&dialogs),
      chooser_(&chooser),
      folder_(std::move(folder)),
      path_(newLastListFile(folder_)),
      // The window as it starts is not worth writing over the last session's list.
      written_(writeList(captureList(context))) {}

ListKeeper::~ListKeeper() = default;

void ListKeeper::setFolder(const QString& folder) {
    releaseFile();
    folder_ = folder;
    path_ = newLastListFile(folder_);
}

QString ListKeeper::lastListPath() const {
    return path_;
}

// Loops until some name is locked, so path_ may differ afterwards; a caller must read it after
// this call, not before.
QString ListKeeper::claimFile() {
    if (QString why = files::makeFolder(folder_); !why.isEmpty()) return why;
    for (;;) {
        auto lock = std::make_unique<QLockFile>(lockPath(path_));
        // Cleared so that a value found after a failed tryLock does not come from some earlier
        // call; if it is still 0, EACCES stands in for the unknown cause.
        errno = 0;
        if (lock->tryLock(0)) {
            lock_ = std::move(lock);
            return {};
        }
        // Another window took this name after all: a new one. Anything else is the
        // folder's fault.
        if (lock->error() != QLockFile::LockFailedError) {
            const int error = errno;
            return files::writeTrouble(error == 0 ? EACCES : error, path_);
        }
        path_ = newLastListFile(folder_);
    }
}

// Past the newest lists, each file that no running window holds goes, with its lock.
void ListKeeper::pruneOldLists() const {
    const QStringList files = lastListFiles(folder_);
    for (qsizetype i = KeptLastLists; i < files.size(); ++i) {
        if (files[i] == path_) continue;
        QLockFile lock(lockPath(files[i]));
        if (!lock.tryLock(0)) continue;
        // Removed while the lock is still held, so that no other window can adopt the file between
        // the check and the removal.
        QFile::remove(files[i]);
        lock.unlock();
    }
}

void ListKeeper::releaseFile() {
    lock_.reset();
}

void ListKeeper::listChanged() {
    if (restoring_) return;
    const SavedList list = captureList(c_);
    if (!listFault(list).isEmpty()) return;
    const QByteArray bytes = writeList(list);
    if (bytes == written_) return;
    const bool first = lock_ == nullptr;
    QString why = first ? claimFile() : QString();
    if (why.isEmpty()) why = writeWhole(lastListPath(), bytes);
    if (why.isEmpty()) {
        // Updated only after a successful write: after a failure the bytes still differ from the
        // unsaved list, so the next call tries again.
        written_ = bytes;
        toldFailure_ = false;
        if (first) pruneOldLists();
        return;
    }
    // Said once until a write succeeds again: every click would otherwise say it.
    if (toldFailure_) return;
    toldFailure_ = true;
    c_.boxes.show(QStringLiteral("No se ha podido guardar la lista en %1: %2.\n\nLa lista "
                                 "guardada antes sigue como estaba. Se volverá a intentar con "
                                 "el próximo cambio.")
                      .arg(QDir::toNativeSeparators(lastListPath()), why),
                  forms::Style::Exclamation, Notice);
}

QString ListKeeper::describe(const Found& found) const {
    // Summed in 64 bits and cut to the 32-bit maximum before the cast, so a huge total shows as
    // the largest time instead of wrapping to a negative one.
    std::int64_t seconds = 0;
    for (const SavedSong& s : found.list.songs) seconds += s.song.Segundos;
    const int songs = static_cast<int>(found.list.songs.size());
    QString line = QStringLiteral("%1, %2: %3 %4, %5")
                       .arg(found.saved.toString(QStringLiteral("dd/MM/yyyy")),
                            found.saved.toString(QStringLiteral("HH:mm")))
                       .arg(songs)
                       .arg(songs == 1 ? QStringLiteral("canción") : QStringLiteral("canciones"))
                       .arg(catalogue::timeText(static_cast<std::int32_t>(std::min<std::int64_t>(
                           seconds, std::numeric_limits<std::int32_t>::max()))));
    // The path alone is not enough: before the first write path_ is only a name, and lock_ shows
    // that the file is really this window's.
    if (found.path == lastListPath() && lock_) line += QStringLiteral(" (esta ventana)");
    return line;
}

void ListKeeper::Recuperar_Click() {
    if (const QString why = restore_.busy(); !why.isEmpty()) {
        tell(why);
        return;
    }
    std::vector<Found> found;
    QString refusal;
    for (const QString& path : lastListFiles(folder_).mid(0, KeptLastLists)) {
        ReadOutcome outcome = readListFile(path);
        if (!outcome.list) {
            // The newest refused file's reason is the one kept, and it is shown only when no file
            // could be read; otherwise unreadable files are left out silently.
            if (refusal.isEmpty()) refusal = outcome.refusal;
            continue;
        }
        // Written out again instead of keeping the file's own bytes, so that listChanged later
        // compares two results of writeList. Made before the list is moved from below.
        QByteArray bytes = writeList(*outcome.list);
        found.push_back(
            {path, QFileInfo(path).lastModified(), std::move(*outcome.list), std::move(bytes)});
    }
    if (found.empty()) {
        tell(refusal.isEmpty() ? QStringLiteral("No hay ninguna lista guardada todavía.")
                               : refusal);
        return;
    }
    std::size_t chosen = 0;
    if (found.size() > 1) {
        QStringList lines;
        for (const Found& f : found) lines << describe(f);
        const int answer = chooser_->choose(
            QStringLiteral("Recuperar la última lista"),
            QStringLiteral("Cada ventana de Grabeta guarda su propia última lista. ¿Cuál quieres "
                           "recuperar?"),
            lines);
        if (answer < 0 || answer >= static_cast<int>(found.size())) return;
        chosen = static_cast<std::size_t>(answer);
    }
    // The order matters: a refusal must leave this window's own file alone, and adopting before
    // listChanged makes the write go to the recovered file. The discs are added before the missing
    // ones are named, so those just found are not reported.
    if (!bringBack(found[chosen].list)) return;
    adopt(found[chosen]);
    listChanged();
    addListedDiscs(found[chosen].list);
    tellMissingDiscs(found[chosen].list);
}

// When the lock is not to be had, path_, lock_ and written_ stay as they were, and the listChanged
// that follows writes the recovered list to this window's own file.
void ListKeeper::adopt(const Found& found) {
    if (found.path == lastListPath() && lock_) return;
    auto lock = std::make_unique<QLockFile>(lockPath(found.path));
    if (!lock->tryLock(0)) return;  // another window's list, open there: a copy here
    lock_ = std::move(lock);
    path_ = found.path;
    // With the file's bytes taken as written, listChanged rewrites it only if the restored list no
    // longer matches.
    written_ = found.bytes;
}

void ListKeeper::Abrir_Click() {
    const QString path = dialogs_->openFile(QStringLiteral("Abrir lista"), namedFolder_, Filter);
    if (path.isEmpty()) return;
    namedFolder_ = QFileInfo(path).absolutePath();
    open(path, QStringLiteral("No existe el archivo %1.").arg(QDir::toNativeSeparators(path)));
}

void ListKeeper::GuardarComo_Click() {
    const SavedList list = captureList(c_);
    if (const QString fault = listFault(list); !fault.isEmpty()) return;
    const QString start = namedFolder_.isEmpty() ? QDir::homePath() : namedFolder_;
    QString path = dialogs_->saveFile(QStringLiteral("Guardar lista como"),
                                      QDir(start).filePath(QStringLiteral("lista.json")), Filter);
    if (path.isEmpty()) return;
    // A name typed as mezcla becomes mezcla.json, while mezcla.txt is left alone.
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".json");
    namedFolder_ = QFileInfo(path).absolutePath();
    // path_ and written_ are not touched: a named copy does not change where or when the last list
    // is written.
    if (const QString why = writeWhole(path, writeList(list)); !why.isEmpty())
        tell(QStringLiteral("No se puede guardar la lista en %1: %2.")
                 .arg(QDir::toNativeSeparators(path), why));
}

// Unlike Recuperar_Click, this does not adopt the file: later changes go to this window's last
// list, not to the named file that was opened.
void ListKeeper::open(const QString& path, const QString& missing) {
    if (const QString why = restore_.busy(); !why.isEmpty()) {
        tell(why);
        return;
    }
    if (!QFileInfo::exists(path)) {
        tell(missing);
        return;
    }
    const ReadOutcome outcome = readListFile(path);
    if (!outcome.list) {
        tell(outcome.refusal);
        return;
    }
    if (!bringBack(*outcome.list)) return;
    listChanged();
    addListedDiscs(*outcome.list);
    tellMissingDiscs(*outcome.list);
}

bool ListKeeper::bringBack(const SavedList& list) {
    const QString off = songsOffTheirDiscs(list, [this](std::int32_t fingerprint) {
        return c_.cd.tablesWithFingerprint(fingerprint);
    });
    if (!off.isEmpty()) {
        tell(QStringLiteral("No se puede abrir esta lista: ") + off);
        return false;
    }
    // Songs the user has gathered are not thrown away unasked; an empty window, or the
    // very list being opened, loses nothing.
    if (c_.state.NumCanciones > 0 && !(captureList(c_) == list) &&
        c_.boxes.show(QStringLiteral("La lista actual se sustituirá por la que abres. "
                                     "¿Continuar?"),
                      forms::Style::YesNo, Notice) != forms::Answer::Yes)
        return false;
    // The controls the restore sets report changes of their own: the list is written
    // once it is whole, to the file it is to go to.
    restoring_ = true;
    restore_.apply(list);
    // Cleared before returning, because the callers call listChanged next, which does nothing
    // while this is set.
    restoring_ = false;
    return true;
}

void ListKeeper::addListedDiscs(const SavedList& list) {
    QStringList places;
    for (const SavedDisc& disc : list.discs) {
        // Only a place that is still there: one that is gone is named with the missing
        // discs below, by what the list knows of it.
        if (!disc.path.isEmpty() && QFileInfo::exists(disc.path)) places << disc.path;
    }
    if (!places.isEmpty()) c_.cd.addDiscs(places);
}

void ListKeeper::tellMissingDiscs(const SavedList& list) {
    QStringList missing;
    for (std::size_t d = 0; d < list.discs.size(); ++d) {
        const SavedDisc& disc = list.discs[d];
        // A disc none of whose songs is left need not be here.
        const bool used = std::any_of(
            list.songs.begin(), list.songs.end(),
            [&](const SavedSong& s) { return s.song.NumCd == static_cast<int>(d) + 1; });
        if (!used || c_.cd.canInsert(disc.fingerprint) != cdaudio::Insertable::No) continue;
        QString line = QStringLiteral("Cd Nº %1").arg(d + 1);
        if (!disc.album.isEmpty()) line += QStringLiteral(", «%1»").arg(disc.album);
        line += disc.tracks == 1 ? QStringLiteral(", 1 pista")
                                 : QStringLiteral(", %1 pistas").arg(disc.tracks);
        if (!disc.path.isEmpty())
            line += QStringLiteral(" (estaba en %1)").arg(QDir::toNativeSeparators(disc.path));
        missing << line;
    }
    if (missing.isEmpty()) return;
    c_.boxes.show(QStringLiteral("Estos Cds de la lista no están entre los discos de esta sesión:"
                                 "\n\n%1\n\nLa lista no se podrá grabar entera hasta que los "
                                 "añadas con «Añadir discos…», en la ventana «Unidad de CD».")
                      .arg(missing.join(QLatin1Char('\n'))),
                  forms::Style::Exclamation, Notice);
}

void ListKeeper::tell(const QString& text) {
    c_.boxes.show(text, forms::Style::Exclamation, Error);
}

}  // namespace lists
