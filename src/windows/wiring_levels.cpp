// Level matching on the plan grid's context menu: "Igualar volumen" (ticked or not, kept
// with the list), "Analizar volumen…" and "Tono de referencia…", and the figures in the
// tips of the grid's song cells once measured. None of them while the window is busy
// (a calculation, a recording, paused or not, or a trim).
#include <QAction>
#include <QListWidget>
#include <QMenu>

#include "catalogue/plan_inputs.h"
#include "cdaudio/cd_audio_device.h"
#include "recording/recording_sequencer.h"
#include "windows/levels_ui.h"
#include "windows/main_controls.h"
#include "windows/main_window.h"
#include "windows/plan_grid.h"
#include "windows/subsystems.h"

namespace windows {

namespace {

// The song a cell of the shown plan holds: side A in column 1, side B in column 2, one
// to a row; 0 for a cell without one, or when no current plan is shown.
int songInCell(MainWindow& window, int row, int col) {
    const catalogue::ProgramState& s = window.state();
    if (window.grid().isHidden() || !catalogue::planCurrent(window.context())) return 0;
    const int position = col == 1 ? row : col == 2 ? s.NumCaraA + row : 0;
    if (row < 1 || position < 1 || (col == 1 && position > s.NumCaraA) || position > s.NumCanciones)
        return 0;
    return s.Orden(position);
}

}  // namespace

void wireLevels(MainWindow& window, Subsystems& subsystems) {
    subsystems.levels = std::make_unique<LevelsUi>();
    LevelsUi& ui = *subsystems.levels;
    cdaudio::CdDevice& device = window.context().cd;
    ui.changer = [&device]() -> cdaudio::DiscChanger* {
        auto* audio = dynamic_cast<cdaudio::CdAudioDevice*>(&device);
        return audio == nullptr ? nullptr : &audio->changer();
    };
    ui.player = [&device]() -> cdaudio::PcmPlayer* {
        auto* audio = dynamic_cast<cdaudio::CdAudioDevice*>(&device);
        return audio == nullptr ? nullptr : &audio->player();
    };

    PlanGrid& grid = window.grid();
    ui.igualar = new QAction(QStringLiteral("Igualar volumen"), &grid);
    ui.igualar->setObjectName(QStringLiteral("IgualarVolumen"));
    ui.igualar->setCheckable(true);
    ui.igualar->setToolTip(
        QStringLiteral("Graba cada canción con la ganancia que iguala su volumen al de las demás"));
    ui.analizar = new QAction(QStringLiteral("Analizar volumen…"), &grid);
    ui.analizar->setObjectName(QStringLiteral("AnalizarVolumen"));
    ui.analizar->setToolTip(
        QStringLiteral("Mide el volumen y los picos de cada canción de la lista"));
    ui.tono = new QAction(QStringLiteral("Tono de referencia…"), &grid);
    ui.tono->setObjectName(QStringLiteral("TonoReferencia"));
    ui.tono->setToolTip(
        QStringLiteral("Hace sonar un tono al nivel más alto de la cinta para ajustar la pletina"));
    // The card's menu shows the grid's own actions after its own.
    grid.addAction(ui.igualar);
    grid.addAction(ui.analizar);
    grid.addAction(ui.tono);

    // Connected before the card's menu opens, so the items show the state as it is now.
    QObject::connect(&grid, &QWidget::customContextMenuRequested, &window, [&window, &ui] {
        const bool free = levelsFree(window);
        ui.igualar->setChecked(window.state().igualarVolumen);
        ui.igualar->setEnabled(free);
        ui.analizar->setEnabled(free);
        ui.tono->setEnabled(free);
    });
    QObject::connect(ui.igualar, &QAction::triggered, &window, [&window, &ui](bool on) {
        catalogue::ProgramState& s = window.state();
        if (!levelsFree(window)) {
            ui.igualar->setChecked(s.igualarVolumen);
            return;
        }
        // Matching needs every song measured: the analysis comes first, and without it
        // the item stays off.
        s.igualarVolumen = on && (ui.known.gains(s).has_value() || analyseLevels(window, ui));
        ui.igualar->setChecked(s.igualarVolumen);
    });
    QObject::connect(ui.analizar, &QAction::triggered, &window,
                     [&window, &ui] { analyseLevels(window, ui); });
    QObject::connect(ui.tono, &QAction::triggered, &window,
                     [&window, &ui] { openTone(window, ui); });

    // Each song plays with its matching gain once every song is measured; a list restored
    // with matching on takes its figures from the cache before its first Play.
    subsystems.sequencer->setGains(
        {[&window, &ui] { return readyGains(window, ui); },
         [&window, &ui](int song) { return ui.known.playGainDb(window.state(), song); }});

    grid.setTipAddition([&window, &ui](int row, int col) {
        const int song = songInCell(window, row, col);
        return song == 0 ? QString() : ui.known.tip(window.state(), song);
    });
}

void wireSongMenu(MainWindow& window, LevelsUi& ui, QMenu& menu) {
    QListWidget* list = window.controls().Lista;
    ui.sinIgualar = new QAction(QStringLiteral("No igualar esta canción"), &menu);
    ui.sinIgualar->setObjectName(QStringLiteral("NoIgualar"));
    ui.sinIgualar->setCheckable(true);
    ui.sinIgualar->setToolTip(QStringLiteral(
        "Con \"Igualar volumen\", esta canción se graba con su propio volumen (0 dB)"));
    menu.addSeparator();
    menu.addAction(ui.sinIgualar);
    // The song the pointer is on as the menu opens; none below the last line.
    QObject::connect(
        list, &QWidget::customContextMenuRequested, &window,
        [&window, &ui, list](const QPoint& at) {
            const QListWidgetItem* item = list->itemAt(at);
            const int song = item == nullptr ? 0 : list->row(item) + 1;
            const catalogue::ProgramState& s = window.state();
            ui.menuSong = song >= 1 && song <= s.NumCanciones ? song : 0;
            ui.sinIgualar->setEnabled(ui.menuSong != 0 && levelsFree(window));
            ui.sinIgualar->setChecked(ui.menuSong != 0 && levels::leftOut(s, ui.menuSong));
        });
    QObject::connect(ui.sinIgualar, &QAction::triggered, &window, [&window, &ui](bool out) {
        catalogue::ProgramState& s = window.state();
        if (ui.menuSong == 0 || !levelsFree(window)) {
            ui.sinIgualar->setChecked(levels::leftOut(s, ui.menuSong));
            return;
        }
        levels::setLeftOut(s, ui.menuSong, out);
        if (ui.listChanged) ui.listChanged();
    });
}

}  // namespace windows
