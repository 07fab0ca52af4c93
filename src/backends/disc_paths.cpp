#include "backends/disc_paths.h"

#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>

#include "backends/cdio_source.h"

namespace cdaudio {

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

}  // namespace cdaudio
