// "Guardar las caras como audio…" on the plan grid's context menu, once a plan is shown.
#include <QAction>

#include "card/card_content.h"
#include "catalogue/plan_inputs.h"
#include "windows/levels_ui.h"
#include "windows/main_window.h"
#include "windows/plan_grid.h"
#include "windows/sides_ui.h"
#include "windows/subsystems.h"

namespace windows {

namespace {

// A plan the grid shows, still the window's, and no calculation, recording or trim.
bool canSave(MainWindow& window) {
    return !window.grid().isHidden() && catalogue::planCurrent(window.context()) &&
           levelsFree(window);
}

}  // namespace

void wireSides(MainWindow& window, Subsystems& subsystems) {
    auto* save = new QAction(QStringLiteral("Guardar las caras como audio…"), &window.grid());
    save->setObjectName(QStringLiteral("GuardarCaras"));
    save->setToolTip(
        QStringLiteral("Guarda cada cara de la cinta en un archivo de sonido, con su hoja .cue"));
    window.grid().addAction(save);
    QObject::connect(save, &QAction::triggered, &window, [&window, &subsystems] {
        if (!canSave(window)) return;
        const sides::ExportRequest suggested{
            {}, card::defaultCardTitle(window.state()), sides::Format::Flac};
        const std::optional<sides::ExportRequest> request = askSidesRequest(window, suggested);
        if (request) saveSides(window, subsystems, *request);
    });
    // Asked anew each time the menu opens.
    QObject::connect(&window.grid(), &QWidget::customContextMenuRequested, save,
                     [&window, save] { save->setEnabled(canSave(window)); });
}

}  // namespace windows
