#include "base/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <limits>

namespace files {

namespace {

QString folderOf(const QString& path) {
    return QDir::toNativeSeparators(QFileInfo(path).absolutePath());
}

// What the two directions share; empty for a number they read differently.
QString commonTrouble(int errorNumber, const QString& path) {
    switch (errorNumber) {
        case EIO:
            return QStringLiteral("el disco ha fallado al leer o escribir");
        case ENAMETOOLONG:
            return QStringLiteral("el nombre del archivo es demasiado largo");
        case EMFILE:
        case ENFILE:
            return QStringLiteral("hay demasiados archivos abiertos");
        case ENOTDIR:
            return QStringLiteral("un archivo ocupa el lugar de una de las carpetas de %1")
                .arg(folderOf(path));
        default:
            return {};
    }
}

// The temporary files the process has open, for a signal handler to remove: plain
// memory, so that the handler needs no lock and no allocation.
constexpr int TemporarySlots = 32;
constexpr std::size_t PathBytes = 4096;
enum SlotState { Free = 0, Filling = 1, Held = 2 };
struct TemporarySlot {
    std::atomic<int> state{Free};
    std::array<char, PathBytes> path{};
};
std::array<TemporarySlot, TemporarySlots> temporaries;

void remember(const QByteArray& path) {
    if (path.size() >= qsizetype(PathBytes)) return;
    for (TemporarySlot& slot : temporaries) {
        int expected = Free;
        if (!slot.state.compare_exchange_strong(expected, Filling)) continue;
        std::memcpy(slot.path.data(), path.constData(), std::size_t(path.size()) + 1);
        slot.state.store(Held);
        return;
    }
}

void forget(const QByteArray& path) {
    for (TemporarySlot& slot : temporaries) {
        if (slot.state.load() != Held || std::strcmp(slot.path.data(), path.constData()) != 0)
            continue;
        int expected = Held;
        if (!slot.state.compare_exchange_strong(expected, Filling)) continue;
        slot.path[0] = '\0';
        slot.state.store(Free);
        return;
    }
}

void removeRemembered() {
    for (TemporarySlot& slot : temporaries)
        if (slot.state.load() == Held) ::unlink(slot.path.data());
}

// What a signal handler says, kept where it can be written without allocating.
constexpr std::size_t LineBytes = 1024;
struct Line {
    std::array<char, LineBytes> text{};
    std::size_t size = 0;
    void set(const QString& line) {
        const QByteArray bytes = (line + QLatin1Char('\n')).toLocal8Bit();
        size = std::min<std::size_t>(std::size_t(bytes.size()), LineBytes);
        std::memcpy(text.data(), bytes.constData(), size);
    }
};
Line interruptedLine;
Line afterReplaceLine;
std::atomic<bool> guarding{false};
std::atomic<bool> replacing{false};
std::atomic<int> pendingSignal{0};

constexpr std::array<int, 3> InterruptSignals = {SIGINT, SIGTERM, SIGHUP};
std::array<struct sigaction, 3> previousActions{};

[[noreturn]] void endInterrupted(const Line& line) {
    removeRemembered();
    std::size_t done = 0;
    while (done < line.size) {
        const ssize_t n = ::write(STDERR_FILENO, line.text.data() + done, line.size - done);
        if (n <= 0) break;
        done += std::size_t(n);
    }
    ::_exit(2);
}

void onInterrupt(int signalNumber) {
    if (replacing.load()) {
        pendingSignal.store(signalNumber);
        return;
    }
    endInterrupted(interruptedLine);
}

QByteArray nameOf(const QString& path) {
    return QFile::encodeName(path);
}

// A hidden name of this process in folder: ".grabeta-<process>-<random>.tmp". Never a
// sound file's or a list's name, so nothing left behind is ever taken for one.
QString temporaryNameIn(const QString& folder) {
    return QDir(folder).filePath(
        QStringLiteral(".grabeta-%1-%2.tmp")
            .arg(::getpid())
            .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
}

bool writeAllBytes(int fd, const QByteArray& bytes) {
    const char* at = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, at, std::size_t(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += n;
        left -= n;
    }
    return true;
}

// Makes the folder's renames last: a crash after replaceAll() returns keeps them.
void syncFolder(const QString& folder) {
    const int fd = ::open(nameOf(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

QString writeTrouble(int errorNumber, const QString& path) {
    if (QString common = commonTrouble(errorNumber, path); !common.isEmpty()) return common;
    switch (errorNumber) {
        case EISDIR:
            return QStringLiteral("en su lugar hay una carpeta con el mismo nombre");
        case ENOSPC:
        case EDQUOT:
            return QStringLiteral("el disco está lleno");
        case EFBIG:
            return QStringLiteral("el archivo es más grande de lo que el sistema deja escribir");
        case EACCES:
        case EPERM:
            return QStringLiteral("no tienes permiso para escribir en la carpeta %1")
                .arg(folderOf(path));
        case EROFS:
            return QStringLiteral("la carpeta %1 está en un disco de solo lectura")
                .arg(folderOf(path));
        case ENOENT:
            return QStringLiteral("la carpeta %1 ya no existe").arg(folderOf(path));
        default:
            return QStringLiteral("el sistema no ha dejado escribir el archivo (error %1)")
                .arg(errorNumber);
    }
}

QString readTrouble(int errorNumber, const QString& path) {
    if (QString common = commonTrouble(errorNumber, path); !common.isEmpty()) return common;
    switch (errorNumber) {
        case ENOENT:
            return QStringLiteral("el archivo ya no existe");
        case EISDIR:
            return QStringLiteral("es una carpeta, no un archivo");
        case EACCES:
        case EPERM:
            return QStringLiteral("no tienes permiso para leer el archivo");
        default:
            return QStringLiteral("el sistema no ha dejado leer el archivo (error %1)")
                .arg(errorNumber);
    }
}

QString makeFolder(const QString& folder) {
    errno = 0;
    if (QDir().mkpath(folder)) return {};
    const int error = errno;
    if (QFileInfo(folder).exists())
        return QStringLiteral("un archivo ocupa el lugar de la carpeta %1")
            .arg(QDir::toNativeSeparators(folder));
    return writeTrouble(error == 0 ? EACCES : error, QDir(folder).filePath(QStringLiteral("x")));
}

QString readWhole(const QString& path, qint64 limit, QByteArray* bytes,
                  const QString& tooLargeText) {
    bytes->clear();
    const QByteArray name = nameOf(path);
    QString notAFile = QStringLiteral(
        "no es un archivo normal, sino un dispositivo o una tubería que no se puede leer "
        "entero");
    // A device is not even opened: opening some (a tape drive) already does something.
    struct stat info {};
    if (::stat(name.constData(), &info) != 0) return readTrouble(errno, path);
    if (S_ISDIR(info.st_mode)) return readTrouble(EISDIR, path);
    if (!S_ISREG(info.st_mode)) return notAFile;
    // Without waiting, should a FIFO have taken the file's place since.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return readTrouble(errno, path);
    auto fail = [fd](const QString& why) {
        ::close(fd);
        return why;
    };
    if (::fstat(fd, &info) != 0) return fail(readTrouble(errno, path));
    if (!S_ISREG(info.st_mode))
        return fail(S_ISDIR(info.st_mode) ? readTrouble(EISDIR, path) : notAFile);
    QString tooLarge =
        !tooLargeText.isEmpty()
            ? tooLargeText
            : QStringLiteral("el archivo es demasiado grande (más de %1 KB)").arg(limit / 1024);
    if (info.st_size > limit) return fail(tooLarge);
    // One byte past the limit tells a file that grew since.
    bytes->resize(qsizetype(std::max<qint64>(info.st_size, 4096)));
    qint64 got = 0;
    for (;;) {
        if (got == bytes->size()) {
            if (got > limit) {
                bytes->clear();
                return fail(tooLarge);
            }
            bytes->resize(qsizetype(std::min<qint64>(got * 2, limit + 1)));
        }
        const ssize_t n = ::read(fd, bytes->data() + got, std::size_t(bytes->size() - got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            bytes->clear();
            return fail(readTrouble(error, path));
        }
        if (n == 0) break;
        got += n;
    }
    ::close(fd);
    if (got > limit) {
        bytes->clear();
        return tooLarge;
    }
    bytes->resize(qsizetype(got));
    return {};
}

int openTemporary(const QString& path, QString* temporary, QString* failure) {
    const QString folder = QFileInfo(path).absolutePath();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = temporaryNameIn(folder);
        // Known before it exists, so that a signal the moment it is made finds it: the
        // name holds this process's number, so whatever has it is this process's.
        remember(nameOf(name));
        // O_NOFOLLOW: a link planted under the name is refused, never written through.
        const int fd = ::open(nameOf(name).constData(),
                              O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            *temporary = name;
            return fd;
        }
        const int error = errno;
        forget(nameOf(name));
        errno = error;
        if (error != EEXIST) break;
    }
    if (failure) *failure = writeTrouble(errno, path);
    return -1;
}

void removeTemporary(const QString& temporary) {
    if (temporary.isEmpty()) return;
    const QByteArray name = nameOf(temporary);
    ::unlink(name.constData());
    forget(name);
}

QString writeTemporary(const QString& path, const QByteArray& bytes, QString* temporary) {
    QString failure;
    const int fd = openTemporary(path, temporary, &failure);
    if (fd < 0) return failure;
    // The file being replaced keeps its permissions (one the user made private stays so).
    struct stat old {};
    if (::lstat(nameOf(path).constData(), &old) == 0 && S_ISREG(old.st_mode))
        ::fchmod(fd, old.st_mode & 07777);
    // A write the disk refuses is seen here, before anything takes the file's name.
    errno = 0;
    if (!writeAllBytes(fd, bytes) || ::fsync(fd) != 0) {
        const int error = errno == 0 ? EIO : errno;
        ::close(fd);
        removeTemporary(*temporary);
        temporary->clear();
        return writeTrouble(error, path);
    }
    if (::close(fd) != 0) {
        const int error = errno;
        removeTemporary(*temporary);
        temporary->clear();
        return writeTrouble(error, path);
    }
    return {};
}

QString replaceTrouble(const QString& path) {
    struct stat info {};
    if (::lstat(nameOf(path).constData(), &info) != 0)
        return errno == ENOENT ? QString() : writeTrouble(errno, path);
    if (S_ISLNK(info.st_mode)) return {};
    if (S_ISDIR(info.st_mode)) return writeTrouble(EISDIR, path);
    if (!S_ISREG(info.st_mode))
        return QStringLiteral("en su lugar hay un dispositivo o una tubería con el mismo nombre");
    // A file nobody may write is one the user has protected; so is one we may not.
    if ((info.st_mode & 0222) == 0 || ::access(nameOf(path).constData(), W_OK) != 0)
        return QStringLiteral("no tienes permiso para cambiar el archivo");
    return {};
}

namespace {

enum class Step { Exchanged, Placed, MovedAside };
struct Done {
    Step step;
    QString aside;  // MovedAside: where the old file waits
};

// Puts one staged file in its place; false, with errno, when it could not.
bool place(const Staged& s, Done* done) {
    const QByteArray from = nameOf(s.temporary);
    const QByteArray to = nameOf(s.path);
    // Swapped with what is there, so that undoing is one more swap; a free name is taken
    // only while it is still free.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0) {
        *done = {Step::Exchanged, {}};
        return true;
    }
    if (errno == ENOENT) {
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) ==
            0) {
            *done = {Step::Placed, {}};
            return true;
        }
        if (errno != EINVAL) return false;
    } else if (errno != EINVAL) {
        return false;
    }
    // A file system without those renames (FAT on a memory stick, NFS): the old file
    // steps aside under a hidden name of ours first.
    struct stat info {};
    if (::lstat(to.constData(), &info) != 0) {
        if (errno != ENOENT) return false;
        if (::rename(from.constData(), to.constData()) != 0) return false;
        *done = {Step::Placed, {}};
        return true;
    }
    const QString aside = temporaryNameIn(QFileInfo(s.path).absolutePath());
    const QByteArray asideName = nameOf(aside);
    remember(asideName);
    if (::rename(to.constData(), asideName.constData()) != 0) {
        const int error = errno;
        forget(asideName);
        errno = error;
        return false;
    }
    if (::rename(from.constData(), to.constData()) != 0) {
        const int error = errno;
        ::rename(asideName.constData(), to.constData());
        forget(asideName);
        errno = error;
        return false;
    }
    *done = {Step::MovedAside, aside};
    return true;
}

void undo(const Staged& s, const Done& done) {
    const QByteArray from = nameOf(s.temporary);
    const QByteArray to = nameOf(s.path);
    switch (done.step) {
        case Step::Exchanged:
            ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE);
            break;
        case Step::Placed:
            ::rename(to.constData(), from.constData());
            break;
        case Step::MovedAside:
            ::rename(to.constData(), from.constData());
            ::rename(nameOf(done.aside).constData(), to.constData());
            break;
    }
}

}  // namespace

QString replaceAll(const std::vector<Staged>& staged) {
    std::vector<Done> done;
    QString failure;
    replacing.store(true);
    for (const Staged& s : staged) {
        failure = replaceTrouble(s.path);
        if (!failure.isEmpty()) break;
        Done step{};
        if (!place(s, &step)) {
            failure = writeTrouble(errno, s.path);
            break;
        }
        done.push_back(step);
    }
    if (!failure.isEmpty()) {
        // Back as it was, the last first.
        for (std::size_t i = done.size(); i-- > 0;) undo(staged[i], done[i]);
    }
    // What the temporaries hold now is the new bytes after a failure and the old after
    // success: either way no longer wanted.
    for (const Staged& s : staged) removeTemporary(s.temporary);
    for (const Done& d : done)
        if (d.step == Step::MovedAside) removeTemporary(d.aside);
    if (!staged.empty()) syncFolder(QFileInfo(staged.front().path).absolutePath());
    replacing.store(false);
    if (pendingSignal.load() != 0 && guarding.load())
        endInterrupted(failure.isEmpty() ? afterReplaceLine : interruptedLine);
    return failure;
}

QString writeWhole(const QString& path, const QByteArray& bytes, MissingFolder missing) {
    const QString folder = QFileInfo(path).absolutePath();
    if (missing == MissingFolder::Refuse && !QFileInfo(folder).isDir())
        return writeTrouble(QFileInfo(folder).exists() ? ENOTDIR : ENOENT, path);
    if (QString why = makeFolder(folder); !why.isEmpty()) return why;
    // Refused before any temporary file is made.
    if (QString why = replaceTrouble(path); !why.isEmpty()) return why;
    QString temporary;
    if (QString why = writeTemporary(path, bytes, &temporary); !why.isEmpty()) return why;
    return replaceAll({{temporary, path}});
}

void removeLeftTemporaries(const QString& folder) {
    static const QRegularExpression ours(QStringLiteral("^\\.grabeta-(\\d+)-[0-9a-f]{8}\\.tmp$"));
    // The name the sides' files had before, while a side was written.
    static const QRegularExpression earlier(
        QStringLiteral("^\\..+ - Cara [AB]\\.(flac|wav)\\.[0-9a-f]{1,6}$"));
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch match = ours.match(name);
        if (match.hasMatch()) {
            bool ok = false;
            const qint64 pid = match.captured(1).toLongLong(&ok);
            // Still being written by a program that runs (this one included).
            if (!ok || pid <= 0 || pid > std::numeric_limits<pid_t>::max()) continue;
            if (pid == ::getpid() || ::kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue;
        } else if (!earlier.match(name).hasMatch()) {
            continue;
        }
        const QByteArray path = nameOf(dir.filePath(name));
        struct stat info {};
        if (::lstat(path.constData(), &info) == 0 && S_ISREG(info.st_mode))
            ::unlink(path.constData());
    }
}

InterruptGuard::InterruptGuard(const QString& interrupted, const QString& afterReplace) {
    interruptedLine.set(interrupted);
    afterReplaceLine.set(afterReplace);
    pendingSignal.store(0);
    guarding.store(true);
    for (std::size_t i = 0; i < InterruptSignals.size(); ++i) {
        struct sigaction action {};
        action.sa_handler = onInterrupt;
        sigemptyset(&action.sa_mask);
        for (const int s : InterruptSignals) sigaddset(&action.sa_mask, s);
        ::sigaction(InterruptSignals[i], nullptr, &previousActions[i]);
        // A hang-up the user said to ignore (nohup) stays ignored.
        if (previousActions[i].sa_handler == SIG_IGN) continue;
        ::sigaction(InterruptSignals[i], &action, nullptr);
    }
}

InterruptGuard::~InterruptGuard() {
    for (std::size_t i = 0; i < InterruptSignals.size(); ++i)
        ::sigaction(InterruptSignals[i], &previousActions[i], nullptr);
    guarding.store(false);
}

void ignoreFileSizeSignal() {
    std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace files
