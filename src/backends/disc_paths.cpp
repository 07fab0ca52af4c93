#include "backends/disc_paths.h"

#include "backends/cdio_source.h"

namespace cdaudio {

std::unique_ptr<DiscSource> openDiscPath(const QString& path, QString* error) {
    return CdioSource::open(path, error);
}

}  // namespace cdaudio
