#include "app/deck_run.h"

#include <QFileInfo>

#include "base/whole_file.h"
#include "deck/deck_analysis.h"
#include "deck/deck_signal.h"
#include "sides/sound_file.h"

namespace app {

namespace {

constexpr int FailureCode = 1;

QString quoted(const QString& path) {
    return QStringLiteral("«%1»").arg(path);
}

}  // namespace

int runDeckExport(const CommandLine& commandLine, QString* errorLine) {
    const files::InterruptGuard interrupted(
        QStringLiteral("grabeta: la escritura de la señal de prueba se ha interrumpido."),
        QStringLiteral("grabeta: la escritura se ha interrumpido cuando la señal ya estaba "
                       "guardada."));
    const QString& path = commandLine.deckTestFile;
    const sides::Format format =
        QFileInfo(path).suffix().compare(QLatin1String("wav"), Qt::CaseInsensitive) == 0
            ? sides::Format::Wav
            : sides::Format::Flac;
    sides::FileTags tags;
    tags.album = QStringLiteral("Grabeta");
    tags.title = QStringLiteral("Señal de prueba de la pletina");
    const QString why = sides::writeSoundFile(path, format, deck::testSignal(), tags);
    if (why.isEmpty()) return 0;
    *errorLine = QStringLiteral("grabeta: no se ha podido escribir %1: %2.").arg(quoted(path), why);
    return FailureCode;
}

int runDeckAnalysis(const CommandLine& commandLine, QString* output, QString* errorLine) {
    const QString& path = commandLine.deckRecording;
    QString failure;
    const auto recording = sides::readSoundFile(path, &failure);
    if (!recording) {
        *errorLine =
            QStringLiteral("grabeta: no se ha podido leer %1: %2.").arg(quoted(path), failure);
        return FailureCode;
    }
    const auto result = deck::analyse(recording->stereo, recording->rate);
    if (const auto* error = std::get_if<QString>(&result)) {
        QString text = *error;
        if (!text.isEmpty()) text[0] = text[0].toLower();
        *errorLine = QStringLiteral("grabeta: %1").arg(text);
        return FailureCode;
    }
    const auto& figures = std::get<deck::Figures>(result);
    *output =
        commandLine.deckJson ? QString::fromUtf8(deck::toJson(figures)) : deck::describe(figures);
    return 0;
}

}  // namespace app
