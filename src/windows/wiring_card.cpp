// The cassette card from the plan grid's context menu, and its shortcut: once a plan is
// shown, "Imprimir carátula…" (Ctrl+P) and "Guardar carátula en PDF…" open the card's
// dialog with the one or the other as its default button.
#include <QAction>
#include <QKeySequence>
#include <QMenu>

#include "catalogue/plan_inputs.h"
#include "windows/card_dialog.h"
#include "windows/main_window.h"
#include "windows/plan_grid.h"
#include "windows/subsystems.h"

namespace windows {

namespace {

// A plan the grid shows and whose inputs are still the window's: while a calculation
// runs, or after the songs or the tape changed, there is none.
bool planShown(MainWindow& window) {
    return !window.grid().isHidden() && catalogue::planCurrent(window.context());
}

void openCard(MainWindow& window, CardDialog::Purpose purpose) {
    if (!planShown(window)) return;
    CardDialog dialog(window.state(), purpose, window.context().boxes, &window);
    dialog.exec();
}

}  // namespace

void wireCard(MainWindow& window, Subsystems& /*subsystems*/) {
    auto* print = new QAction(QStringLiteral("Imprimir carátula…"), &window);
    print->setObjectName(QStringLiteral("ImprimirCaratula"));
    print->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    print->setShortcutContext(Qt::WindowShortcut);
    print->setToolTip(QStringLiteral("Imprime la carátula de la cinta (Ctrl+P)"));
    auto* save = new QAction(QStringLiteral("Guardar carátula en PDF…"), &window);
    save->setObjectName(QStringLiteral("GuardarCaratula"));
    save->setToolTip(QStringLiteral("Guarda la carátula de la cinta en un archivo PDF"));
    // The shortcut works wherever the focus is in the window.
    window.addAction(print);
    window.addAction(save);
    QObject::connect(print, &QAction::triggered, &window,
                     [&window] { openCard(window, CardDialog::Purpose::Print); });
    QObject::connect(save, &QAction::triggered, &window,
                     [&window] { openCard(window, CardDialog::Purpose::SavePdf); });

    PlanGrid& grid = window.grid();
    grid.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(&grid, &QWidget::customContextMenuRequested, &window,
                     [&window, &grid, print, save](const QPoint& at) {
                         const bool shown = planShown(window);
                         print->setEnabled(shown);
                         save->setEnabled(shown);
                         QMenu menu(&grid);
                         menu.setObjectName(QStringLiteral("MenuEnseña"));
                         menu.setToolTipsVisible(true);
                         menu.addAction(print);
                         menu.addAction(save);
                         // The other rooms' items on the grid (level matching).
                         if (!grid.actions().isEmpty()) {
                             menu.addSeparator();
                             menu.addActions(grid.actions());
                         }
                         menu.exec(grid.viewport()->mapToGlobal(at));
                         // The shortcut asks anew each time it is pressed.
                         print->setEnabled(true);
                         save->setEnabled(true);
                     });
}

}  // namespace windows
