#include "cdaudio/disc_paths.h"

namespace cdaudio {

// Drives and disc images are read through a backend that is not part of this build yet.
std::unique_ptr<DiscSource> openDiscPath(const QString& path, QString* error) {
    if (error != nullptr) {
        *error = path.isEmpty() ? QStringLiteral("No se ha encontrado ninguna unidad de CD.")
                                : QStringLiteral(
                                      "No se puede abrir «%1»: esta versión aún no lee "
                                      "unidades ni imágenes de disco.")
                                      .arg(path);
    }
    return nullptr;
}

}  // namespace cdaudio
