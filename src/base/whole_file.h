#pragma once
// Files written whole, read within a limit, and what went wrong with a file in the user's
// words. The libraries' own texts are English and say little to the user; only these
// reach a box.
//
// Every file the program writes goes through here: into a hidden temporary file of its
// own folder (made with O_EXCL and O_NOFOLLOW, so a link planted under that name is never
// written through), synced, then renamed over its name. A rename replaces what stands
// at the name itself: a link in the file's place is replaced as a link, and the file it
// pointed to, wherever it is, is never touched.

#include <QByteArray>
#include <QString>
#include <vector>

namespace files {

// Whether a missing folder of the file is made (the program's own data folder) or is a
// failure (a folder the user chose, gone since).
enum class MissingFolder { Make, Refuse };

// Writes bytes to a file through a temporary file renamed over it, so that the file
// holds the old bytes or the new ones whole, whenever the program stops, and the old
// ones when any byte of the new could not be written. Returns why it could not, in
// Spanish (a clause: "el disco está lleno"), empty on success.
QString writeWhole(const QString& path, const QByteArray& bytes,
                   MissingFolder missing = MissingFolder::Make);

// Makes the folder where it is missing; returns why it could not, empty when it is there.
QString makeFolder(const QString& folder);

// Why a file could not be written, from the error number the failing call left.
QString writeTrouble(int errorNumber, const QString& path);
// Why a file could not be opened for reading, likewise.
QString readTrouble(int errorNumber, const QString& path);

// Reads a whole file of at most limit bytes into bytes. What is no regular file (a FIFO,
// a device, a socket) is refused without waiting for it to say anything. Returns why it
// could not, in Spanish (a clause; tooLarge, where given, for a file past the limit),
// empty on success.
QString readWhole(const QString& path, qint64 limit, QByteArray* bytes,
                  const QString& tooLarge = {});

// --- Several files replaced at once ---------------------------------------------------

// A hidden temporary file in folder, open for reading and writing (the umask's
// permissions), known to interrupted() until handed to replaceAll() or removed with
// removeTemporary(). -1, with failure said about path, when it cannot be made.
int openTemporary(const QString& path, QString* temporary, QString* failure);
// Removes a temporary file and forgets it.
void removeTemporary(const QString& temporary);
// Writes bytes, synced, into a new temporary file beside path; empty, with temporary
// set, on success.
QString writeTemporary(const QString& path, const QByteArray& bytes, QString* temporary);

// Why path cannot be replaced: a folder or something other than a file in its place,
// or a file the user may not change. Empty where nothing is there, a file we may
// replace, or a link (replaced as itself).
QString replaceTrouble(const QString& path);

struct Staged {
    QString temporary;  // written whole
    QString path;       // the name it takes
};
// Renames every temporary file over its name, or none: on any failure every name holds
// again what it held before. The temporaries are gone either way, and so are the files
// they replaced. Returns why not, empty on success.
QString replaceAll(const std::vector<Staged>& staged);

// Removes the hidden temporary files of this program in folder that a program no longer
// running left behind (killed in the middle of a write); the rest of the folder, and the
// files of a program that still runs, are left alone.
void removeLeftTemporaries(const QString& folder);

// --- Interruption --------------------------------------------------------------------

// While one lives, SIGINT, SIGTERM and SIGHUP remove every temporary file the process
// has open (its staged files too) and end the process with status 2, after writing
// interrupted (plus a newline) to standard error. A signal that comes while replaceAll()
// renames is held until the renames are done or undone; the line is then afterReplace
// where they were done.
class InterruptGuard {
  public:
    InterruptGuard(const QString& interrupted, const QString& afterReplace);
    ~InterruptGuard();
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;
};

// Past the limit on the size of a file (ulimit -f) a write fails with EFBIG instead of
// the process being killed, so that the failure is told in the program's words.
void ignoreFileSizeSignal();

}  // namespace files
