#pragma once
// BuscaConSilencio's search: every candidate is evaluated, with the silences between the
// songs of each side deducted from that side's free time. See plan_search.cpp for why
// visiting each set once in ascending order and the pruning below accept exactly what
// the search over every ordering accepts.

#include <cstdint>
#include <optional>

#include "plan/search_run.h"
#include "plan/search_silence_band.h"
#include "plan/search_silence_rule.h"
#include "plan/search_silence_window.h"
#include "plan/search_subset_sums.h"

namespace plan {

class SearchWithSilence : private SearchRun {
  public:
    SearchWithSilence(catalogue::ProgramState& state, SearchHooks& hooks, SearchMemory& memory);
    SearchResult run();

  private:
    // The songs placed: how many, their total length, their weight in the window's terms
    // and the parity of their total length.
    struct Placed {
        int songs;
        int seconds;
        std::int64_t weight;
        int parity;
    };

    // Songs first..n are still to be tried at this level.
    void step(int nivel, int first, std::int64_t placedWeight, int placedParity);
    bool mayAccept(int first, const Placed& placed) const;
    void evaluate(int nivel);
    void readSilence();
    int bestFreeA() const;

    SearchMemory& memory_;
    double silence_;
    SilenceRule rule_;
    std::optional<SilenceWindow> window_;
    std::optional<SubsetSums> sums_;
    std::optional<SilenceBand> band_;
    bool pruning_ = false;
};

}  // namespace plan
