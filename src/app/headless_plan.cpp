#include "app/headless_plan.h"

#include "catalogue/plan_inputs.h"
#include "lists/list_capture.h"
#include "lists/list_keeper.h"
#include "plan/calculation_run.h"
#include "windows/main_window.h"
#include "windows/subsystems.h"

namespace app {

forms::Answer KeptBoxes::show(const QString& text, forms::Style style, const QString& title) {
    (void)title;
    said_ << text;
    switch (style) {
        case forms::Style::YesNo:
            return forms::Answer::No;
        case forms::Style::OkStop:
            return forms::Answer::Cancel;
        default:
            return forms::Answer::Ok;
    }
}

HeadlessPlan::HeadlessPlan(cdaudio::CdDevice& device)
    : window_(std::make_unique<windows::MainWindow>(
          windows::MainWindowServices{device, boxes_, clock_, yielder_})) {
    window_->subsystems().lists->setFolder(lastLists_.path());
}

HeadlessPlan::~HeadlessPlan() = default;

std::optional<lists::SavedList> HeadlessPlan::planned(const lists::SavedList& list,
                                                      QString* error) {
    windows::Subsystems& s = window_->subsystems();
    const catalogue::Context context = window_->context();
    s.restore->apply(list);
    if (catalogue::planCurrent(context)) return lists::captureList(context);
    const QString none = QStringLiteral("La lista no tiene un plan y no se puede calcular: %1");
    if (context.state.NumCanciones == 0) {
        *error = none.arg(QStringLiteral("no tiene canciones."));
        return std::nullopt;
    }
    s.run->Go_Click();
    if (catalogue::planCurrent(context)) return lists::captureList(context);
    // The first box is the cause; what follows it (a calculation refused after a tape
    // that could not be chosen) only repeats it.
    QString why = boxes_.said().isEmpty() ? QStringLiteral("el cálculo no ha dado un plan.")
                                          : boxes_.said().front().simplified();
    if (!why.isEmpty()) why[0] = why[0].toLower();
    if (!why.endsWith(QLatin1Char('.'))) why += QLatin1Char('.');
    *error = none.arg(why);
    return std::nullopt;
}

}  // namespace app
