#include "app/export_run.h"

#include <QThread>
#include <algorithm>
#include <memory>
#include <optional>

#include "app/headless_plan.h"
#include "backends/device_factory.h"
#include "base/whole_file.h"
#include "card/card_content.h"
#include "levels/level_analysis.h"
#include "levels/level_cache.h"
#include "levels/song_levels.h"
#include "lists/list_keeper.h"
#include "recording/side_program.h"
#include "sides/changer_discs.h"
#include "sides/list_plan.h"
#include "sides/side_export.h"

namespace app {

namespace {

constexpr int FailureCode = 2;

QString line(QString text) {
    text = text.simplified();
    // A sentence quoted at the end in brackets loses its own full stop: "(… leer)."
    if (text.endsWith(QLatin1String(".)"))) text.remove(text.size() - 2, 1);
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    if (!text.isEmpty()) text[0] = text[0].toLower();
    return QStringLiteral("grabeta: ") + text + QLatin1Char('.');
}

// The gains the recording would play the songs with: with "Igualar volumen" on, every
// song measured (what the cache lacks is read now), else 0 dB.
bool matchLevels(const catalogue::ProgramState& state, cdaudio::DiscChanger& changer,
                 levels::SongLevels* known, QString* error) {
    if (!state.igualarVolumen) return true;
    levels::AnalysisPlan plan = levels::planAnalysis(state, changer);
    if (!plan.missingCds.empty()) {
        *error = QStringLiteral(
                     "para igualar el volumen hace falta el Cd Nº %1, que no está "
                     "entre los discos que se pueden leer ahora")
                     .arg(plan.missingCds.front());
        return false;
    }
    const levels::LevelCache cache(levels::LevelCache::defaultFolder());
    levels::LevelAnalysis analysis(std::move(plan.jobs), cache,
                                   std::max(1, QThread::idealThreadCount()));
    analysis.start();
    const levels::AnalysisOutcome outcome = analysis.finish();
    if (outcome.end != levels::AnalysisOutcome::End::Measured) {
        *error = QStringLiteral("no se ha podido medir el volumen de %1 (%2)")
                     .arg(outcome.failedSong, outcome.error);
        return false;
    }
    known->take(state, outcome.levels);
    return true;
}

}  // namespace

int runExport(const CommandLine& commandLine, QString* errorLine) {
    // Stopped by the user or the system: what was written goes, and one line says so.
    const files::InterruptGuard interrupted(
        line(QStringLiteral("la exportación se ha interrumpido: no se ha guardado ninguna cara "
                            "y los archivos que había en la carpeta siguen como estaban")),
        line(QStringLiteral("la exportación se ha interrumpido cuando las caras ya estaban "
                            "guardadas")));
    const lists::ReadOutcome read = lists::readListFile(commandLine.exportList);
    if (!read.list) {
        *errorLine = line(read.refusal);
        return FailureCode;
    }
    // The files need no sound output: the device's player only keeps time.
    cdaudio::DeviceRequest request = commandLine.deviceRequest();
    request.timeOnlyPlayer = true;
    request.outputName.clear();
    const cdaudio::DeviceSetup setup = cdaudio::createDevice(request);
    if (!setup.device) {
        *errorLine = line(setup.error.startsWith(QLatin1String("grabeta: ")) ? setup.error.mid(9)
                                                                             : setup.error);
        return FailureCode;
    }
    // A song off its disc is named here: the disc that has its CD's fingerprint was given.
    if (const QString off =
            lists::songsOffTheirDiscs(*read.list,
                                      [&](std::int32_t fingerprint) {
                                          return setup.device->tablesWithFingerprint(fingerprint);
                                      });
        !off.isEmpty()) {
        *errorLine = line(QStringLiteral("No se puede abrir esta lista: ") + off);
        return FailureCode;
    }
    // The plan the window would record: the saved one where it still fits the list's
    // tape and silence, else the one Calcular makes of the list.
    QString error;
    HeadlessPlan window(*setup.device);
    const std::optional<lists::SavedList> planned = window.planned(*read.list, &error);
    const std::unique_ptr<catalogue::ProgramState> state =
        planned ? sides::stateWithPlan(*planned, &error) : nullptr;
    if (!state) {
        *errorLine = line(error);
        return FailureCode;
    }
    cdaudio::DiscChanger& changer = setup.device->changer();
    levels::SongLevels known;
    if (!matchLevels(*state, changer, &known, &error)) {
        *errorLine = line(error);
        return FailureCode;
    }
    const catalogue::ProgramState& plan = *state;
    const recording::SideProgram program =
        recording::sideProgram(plan, [&](int song) { return known.playGainDb(plan, song); });
    const sides::ExportRequest exportRequest{
        commandLine.exportFolder,
        commandLine.exportTitle.isEmpty() ? card::defaultCardTitle(plan) : commandLine.exportTitle,
        commandLine.exportFormat == QLatin1String("wav") ? sides::Format::Wav
                                                         : sides::Format::Flac};
    const sides::ExportOutcome outcome =
        sides::exportSidesOnWorker(program, exportRequest, sides::changerDiscs(plan, changer), {});
    if (outcome.end != sides::ExportOutcome::End::Written) {
        *errorLine = line(outcome.error);
        return FailureCode;
    }
    return 0;
}

}  // namespace app
