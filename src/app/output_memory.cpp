#include "app/output_memory.h"

#include <QDir>

namespace app {

OutputMemory::OutputMemory(QString path, forms::MessageBoxes& boxes,
                           std::function<void(const QString& line)> say)
    : path_(std::move(path)), boxes_(boxes), say_(std::move(say)) {}

void OutputMemory::remember(const cdaudio::RememberedOutput& output) {
    const QString failure = cdaudio::writeRememberedOutput(path_, output);
    if (failure.isEmpty() || told_) return;
    told_ = true;
    if (say_)
        say_(QStringLiteral("grabeta: no se puede guardar la salida de sonido elegida: %1")
                 .arg(failure));
    boxes_.show(QStringLiteral("La salida de sonido elegida se usa ahora, pero no se ha podido "
                               "guardar para la próxima vez: %1.\n\nEl archivo es %2.")
                    .arg(failure, QDir::toNativeSeparators(path_)),
                forms::Style::Exclamation, QStringLiteral("Aviso"));
}

}  // namespace app
