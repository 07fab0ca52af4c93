#pragma once
// BuscaConSilencio's search: every candidate is evaluated, with the silences between the
// songs of each side deducted from that side's free time. See plan_search.cpp for why
// visiting each set once in ascending order and the pruning below accept exactly what
// the search over every ordering accepts.
//
// With a silence of G frames, k songs take their lengths plus (k - 1) x G on side A, so
// each song weighs its length plus G and side A holds a set exactly when the weights fit
// into its capacity plus G; side B's condition is a lower bound on the same weight. In
// whole frames nothing is rounded, so one table of the totals of weights is exact.

#include <cstdint>
#include <optional>

#include "plan/search_reachable_sums.h"
#include "plan/search_run.h"

namespace plan {

class SearchWithSilence : private SearchRun {
  public:
    SearchWithSilence(catalogue::ProgramState& state, SearchHooks& hooks, SearchMemory& memory);
    SearchResult run();

  private:
    // Songs first..n are still to be tried at this level; the songs placed weigh
    // placedWeight.
    void step(int nivel, int first, std::int64_t placedWeight);
    bool mayAccept(int first, std::int64_t placedWeight) const;
    void evaluate(int nivel);
    void readSilence();
    std::int64_t bestFreeA() const;

    // Builds the table of totals: only once the search has taken this many steps, since
    // most searches end (an exact fill, a short list) before a table would pay for itself.
    void buildTable();
    static constexpr int StepsBeforeTable = 256;

    SearchMemory& memory_;
    std::int64_t silence_;
    std::optional<ReachableSums> sums_;
    // No split at all: side B's songs and silences pass its capacity whatever side A holds.
    bool noSplit_ = false;
    bool pruning_ = true;
    int steps_ = 0;
};

}  // namespace plan
