#include "support/full_disk.h"

#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace support {

namespace {

constexpr rlim_t Limit = 512;

QString filler(const QString& folder) {
    return QDir(folder).filePath(QStringLiteral("relleno"));
}

}  // namespace

std::unique_ptr<FullDisk> FullDisk::make(Way way, const QString& folder, QString* skip) {
    std::unique_ptr<FullDisk> disk(new FullDisk(way, folder));
    if (way == Way::SizeLimit) return disk;
    if (geteuid() != 0) {
        *skip = QStringLiteral("mounting a small tmpfs needs root");
        return nullptr;
    }
    if (mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=64k") != 0) {
        *skip = QStringLiteral("cannot mount a tmpfs here: ") +
                QString::fromLocal8Bit(std::strerror(errno));
        return nullptr;
    }
    disk->mounted_ = true;
    return disk;
}

FullDisk::~FullDisk() {
    free();
    if (mounted_) umount(QFile::encodeName(folder_).constData());
}

void FullDisk::fill() {
    if (way_ == Way::SizeLimit) {
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        oldLimit_ = limit.rlim_cur;
        // A write past the limit fails with EFBIG instead of killing the process.
        std::signal(SIGXFSZ, SIG_IGN);
        limit.rlim_cur = Limit;
        setrlimit(RLIMIT_FSIZE, &limit);
        limited_ = true;
        return;
    }
    QFile file(filler(folder_));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return;
    const QByteArray block(512, 'x');
    while (file.write(block) == block.size()) {
    }
    // The last bytes, fewer than a block.
    while (file.write(block.left(1)) == 1) {
    }
}

void FullDisk::free() {
    if (limited_) {
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = static_cast<rlim_t>(oldLimit_);
        setrlimit(RLIMIT_FSIZE, &limit);
        limited_ = false;
    }
    if (mounted_) QFile::remove(filler(folder_));
}

QString FullDisk::reason() const {
    return way_ == Way::Tmpfs
               ? QStringLiteral("el disco está lleno")
               : QStringLiteral("el archivo es más grande de lo que el sistema deja escribir");
}

UnwritableFolder::UnwritableFolder(QString folder) : folder_(std::move(folder)) {
    QDir().mkpath(folder_);
    if (geteuid() != 0) {
        QFile::setPermissions(folder_, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        return;
    }
    if (mount("tmpfs", QFile::encodeName(folder_).constData(), "tmpfs", MS_RDONLY, "size=16k") !=
        0) {
        skip_ = QStringLiteral("cannot mount a read-only tmpfs here: ") +
                QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    mounted_ = true;
}

UnwritableFolder::~UnwritableFolder() {
    if (mounted_) umount(QFile::encodeName(folder_).constData());
    if (geteuid() != 0)
        QFile::setPermissions(
            folder_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QString UnwritableFolder::reason() const {
    const QString folder = QDir::toNativeSeparators(folder_);
    return mounted_
               ? QStringLiteral("la carpeta %1 está en un disco de solo lectura").arg(folder)
               : QStringLiteral("no tienes permiso para escribir en la carpeta %1").arg(folder);
}

}  // namespace support
