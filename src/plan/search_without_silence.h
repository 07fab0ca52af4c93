#pragma once
// BuscaSinSilencio's search: candidates to which no song left would fit, without
// silences. See plan_search.cpp for why visiting each set once in ascending order and the
// pruning below accept exactly what the search over every ordering accepts.

#include <cstdint>
#include <optional>
#include <vector>

#include "plan/search_reachable_sums.h"
#include "plan/search_run.h"

namespace plan {

class SearchWithoutSilence : private SearchRun {
  public:
    SearchWithoutSilence(catalogue::ProgramState& state, SearchHooks& hooks, SearchMemory& memory);
    SearchResult run();

  private:
    // Songs first..n are still to be tried at this level; shortestSkipped is the shortest
    // length among the songs before first that are not placed (NoSong if there is none).
    void step(int nivel, int first, std::int64_t shortestSkipped);
    bool mayAccept(int first, std::int64_t restante, std::int64_t shortestSkipped) const;
    void evaluate(int nivel, std::int64_t shortestLeft);

    static constexpr std::int64_t NoSong = std::int64_t{1} << 60;

    // The table of totals is built only once the search has taken this many steps, since
    // most searches end (an exact fill, a short list) before it would pay for itself.
    static constexpr int StepsBeforeTable = 256;

    SearchMemory& memory_;
    // shortestFrom_[m]: the shortest length among songs m..n; NoSong past the last song.
    std::vector<std::int64_t> shortestFrom_;
    std::optional<ReachableSums> sums_;
    int steps_ = 0;
    // Largest Restante that side B still allows: LibreB = TiempoCaraB - (the songs not
    // on side A) must not be negative.
    std::int64_t largestRestanteForB_;
};

}  // namespace plan
