// Makes the plan handlers and connects the controls' events to them.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "plan/calculation_run.h"
#include "plan/plan_presentation.h"
#include "windows/main_window.h"
#include "windows/subsystems.h"

namespace windows {

void wirePlan(MainWindow& window, Subsystems& s) {
    const catalogue::Context context = window.context();
    // The recording's wiring, which runs first, has made the plan position.
    s.presentation = std::make_unique<plan::PlanPresentation>(context, *s.position);
    s.run = std::make_unique<plan::CalculationRun>(context, *s.presentation);
    plan::CalculationRun* run = s.run.get();
    const MainControls& c = window.controls();

    // A close asked for while the search yields waits until the run has unwound, so the
    // search never runs on in a window that is gone.
    QObject::connect(c.Go, &QPushButton::clicked, &window, [run, &window] {
        run->Go_Click();
        if (run->takePendingClose()) window.close();
    });
    window.setCloseGuard([run] { return run->deferClose(); });

    QObject::connect(c.Terminar, &QPushButton::clicked, &window, [run] { run->Terminar_Click(); });
    // The box has toggled its tick by the time it reports the click.
    QObject::connect(c.Check1, &QCheckBox::clicked, &window, [run] { run->Check1_Click(); });
    window.onFocusIn(c.Option5, [run] { run->Option5_GotFocus(); });
    window.onFocusIn(c.Option6, [run] { run->Option6_GotFocus(); });
    window.onFocusOut(c.Segundo, [run] { run->Segundo_LostFocus(); });
    for (QRadioButton* option : {c.Option5, c.Option6}) {
        QObject::connect(option, &QRadioButton::toggled, &window,
                         [run] { run->planInputChanged(); });
    }
    window.onFocusOut(c.Text1, [run] { run->planInputChanged(); });
}

}  // namespace windows
