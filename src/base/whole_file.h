#pragma once
// Files written whole, and what went wrong with a file in the user's words. The
// libraries' own texts are English and say little to the user; only these reach a box.

#include <QByteArray>
#include <QString>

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

}  // namespace files
