#pragma once
// The list as the window holds it now, and the list brought back into the window.

#include "catalogue/context.h"
#include "lists/list_format.h"

namespace catalogue {
class SongDeletion;
class TapeTotals;
}  // namespace catalogue
namespace plan {
class CalculationRun;
class PlanPresentation;
}  // namespace plan

namespace lists {

// The songs, discs, settings and, when it is current, the plan. A list taken while a
// delete runs has a fault (listFault) and is not to be saved.
SavedList captureList(catalogue::Context context);

class ListRestore {
  public:
    ListRestore(catalogue::Context context, catalogue::SongDeletion& deletion,
                catalogue::TapeTotals& totals, plan::CalculationRun& run,
                plan::PlanPresentation& presentation)
        : c_(context),
          deletion_(deletion),
          totals_(totals),
          run_(run),
          presentation_(presentation) {}

    // Why no list may replace the window's now (empty when one may): while a calculation,
    // a recording or a trim holds the list's buttons, the list is theirs.
    QString busy() const;

    // Replaces the window's list: the lines and the summary as an import leaves them, the
    // settings through their controls, so that their handlers keep the state in step,
    // and the plan laid out again only when the restored window gives the inputs it was
    // calculated from. Needs a list without fault and no busy().
    void apply(const SavedList& list);

  private:
    void applySettings(const SavedSettings& settings);
    void applyPlan(const SavedPlan& plan);

    catalogue::Context c_;
    catalogue::SongDeletion& deletion_;
    catalogue::TapeTotals& totals_;
    plan::CalculationRun& run_;
    plan::PlanPresentation& presentation_;
};

}  // namespace lists
