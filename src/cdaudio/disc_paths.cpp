#include "cdaudio/disc_paths.h"

#include "cdaudio/cdio_source.h"

namespace cdaudio {

std::unique_ptr<DiscSource> openDiscPath(const QString& path, QString* error) {
    return CdioSource::open(path, error);
}

}  // namespace cdaudio
