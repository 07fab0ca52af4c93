#include "base/whole_file.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>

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

// The error number a failed call left, or, where it left none, the nearest to the kind
// of failure the file reports.
int errorOf(int errorNumber, QFileDevice::FileError kind) {
    if (errorNumber != 0) return errorNumber;
    if (kind == QFileDevice::ResourceError) return ENOSPC;
    if (kind == QFileDevice::OpenError || kind == QFileDevice::PermissionsError) return EACCES;
    return EIO;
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

QString writeWhole(const QString& path, const QByteArray& bytes, MissingFolder missing) {
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    if (missing == MissingFolder::Refuse && !QFileInfo(folder).isDir())
        return writeTrouble(QFileInfo(folder).exists() ? ENOTDIR : ENOENT, path);
    if (QString why = makeFolder(folder); !why.isEmpty()) return why;
    // Refused by the save file before any call that would leave an error number.
    if (info.isDir()) return writeTrouble(EISDIR, path);
    if (info.exists() && !info.isWritable())
        return QStringLiteral("no tienes permiso para cambiar el archivo");

    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) return writeTrouble(errorOf(errno, file.error()), path);
    // A write the disk refuses can stay in the file's buffer until commit(), which then
    // flushes without looking and renames a short file over the old one (an empty one
    // when the disk is full). So every byte is flushed and checked before the rename.
    errno = 0;
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const int error = errorOf(errno, file.error());
        file.cancelWriting();
        return writeTrouble(error, path);
    }
    errno = 0;
    if (!file.commit()) return writeTrouble(errorOf(errno, file.error()), path);
    return {};
}

}  // namespace files
