#pragma once
// "&Calcular" and the controls around it: the silence choice, the "&Todas"/"&Hasta"
// limit, "&Terminar" and the status labels. A run checks the tape and silence settings,
// searches (or skips the search when every song fits on side A without silence),
// shows the time taken and hands a found plan to the presentation.

#include "catalogue/context.h"
#include "plan/plan_search.h"

namespace plan {

class PlanPresentation;

// The search sees the form through this run's SearchHooks.
class CalculationRun : public SearchHooks {
  public:
    CalculationRun(catalogue::Context context, PlanPresentation& presentation)
        : c_(context), presentation_(presentation) {}

    void Go_Click();
    void Terminar_Click();
    void Check1_Click();
    void Option5_GotFocus();
    void Option6_GotFocus();
    void Segundo_LostFocus();
    // The silence choice or the limit changed: a plan calculated for the old value is
    // dropped.
    void planInputChanged();

    // A close request of the window. While a run is under way the close waits: the
    // search is told to stop and true is returned; the asker closes again once
    // takePendingClose() says so, when the run has unwound.
    bool deferClose();
    bool takePendingClose();

  private:
    // SearchHooks, over the form; the search calls them through its interface.
    double silenceSeconds() override;
    bool untilLimit() override;
    double limitSeconds() override;
    void showCandidate(std::int64_t freeA, std::int64_t freeB) override;
    void progressRefresh() override;
    void yieldEvents() override;

    void calculate();
    bool settingsValid();
    std::int64_t search();
    std::int64_t planWithoutSearch();
    void showOutcome(std::int64_t Mejor);
    void backToIdle();
    void refuse(const QString& text);

    catalogue::Context c_;
    PlanPresentation& presentation_;
    SearchMemory memory_;
    bool Hasta = false;
    bool running_ = false;
    bool closePending_ = false;
};

}  // namespace plan
