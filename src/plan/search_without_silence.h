#pragma once
// BuscaSinSilencio's search: candidates to which no song left would fit, without
// silences. See plan_search.cpp for why visiting each set once in ascending order and the
// pruning below accept exactly what the search over every ordering accepts.

#include <cstdint>
#include <optional>
#include <vector>

#include "plan/search_run.h"
#include "plan/search_subset_sums.h"

namespace plan {

class SearchWithoutSilence : private SearchRun {
  public:
    SearchWithoutSilence(catalogue::ProgramState& state, SearchHooks& hooks, SearchMemory& memory);
    SearchResult run();

  private:
    // Songs first..n are still to be tried at this level; shortestSkipped is the shortest
    // length among the songs before first that are not placed (NoSong if there is none).
    void step(int nivel, int first, int shortestSkipped);
    bool mayAccept(int first, int seconds, int shortestSkipped) const;
    void evaluate(int nivel, int shortestLeft);

    static constexpr int NoSong = 1 << 30;

    SearchMemory& memory_;
    // shortestFrom_[m]: the shortest length among songs m..n; NoSong past the last song.
    std::vector<int> shortestFrom_;
    std::optional<SubsetSums> sums_;
    // Largest Restante that side B still allows: LibreB = 2 x TiempoCaraB - TiempoTotal -
    // Restante must not be negative.
    std::int64_t largestRestanteForB_;
};

}  // namespace plan
