#pragma once
// BuscaConSilencio's search: every candidate is evaluated, with the silences between the
// songs of each side deducted from that side's free time. See plan_search.cpp for why
// visiting each set once in ascending order and the pruning below accept exactly what
// the search over every ordering accepts.

#include <cstdint>
#include <optional>

#include "plan/search_dead_branches.h"
#include "plan/search_run.h"
#include "plan/search_silence_rule.h"
#include "plan/search_silence_window.h"
#include "plan/search_subset_sums.h"

namespace plan {

class SearchWithSilence : private SearchRun {
  public:
    SearchWithSilence(catalogue::ProgramState& state, SearchHooks& hooks, SearchMemory& memory);
    SearchResult run();

  private:
    // Songs first..n are still to be tried at this level; the songs placed weigh
    // placedWeight and their total length has parity placedParity.
    void step(int nivel, int first, std::int64_t placedWeight, int placedParity);
    void loop(int nivel, int first, std::int64_t placedWeight, int placedParity);
    bool mayAccept(int first, std::int64_t placedWeight, int placedParity) const;
    void evaluate(int nivel);
    void readSilence();
    int bestFreeA() const;

    SearchMemory& memory_;
    double silence_;
    SilenceRule rule_;
    std::optional<SilenceWindow> window_;
    std::optional<SubsetSums> sums_;
    // Only where the bounds are not exact; with exact bounds no branch without an
    // acceptance is ever entered.
    std::optional<DeadBranches> dead_;
    bool pruning_ = false;
};

}  // namespace plan
