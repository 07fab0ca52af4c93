#pragma once
// Search hooks for tests: fixed silence and limit settings, an optional stop request at a
// chosen yield, and a record of every accepted candidate with the songs it placed.

#include <cstdint>
#include <ostream>
#include <vector>

#include "catalogue/program_state.h"
#include "plan/plan_search.h"

namespace plan {

// Times in frames.
struct AcceptedCandidate {
    std::int64_t freeA = 0;
    std::int64_t freeB = 0;
    std::int64_t restante = 0;  // side A less the songs placed, read from them when shown
    std::vector<std::int16_t> songs;

    bool operator==(const AcceptedCandidate&) const = default;
};

std::ostream& operator<<(std::ostream& out, const AcceptedCandidate& candidate);

class RecordingSearchHooks : public SearchHooks {
  public:
    explicit RecordingSearchHooks(catalogue::ProgramState& state) : state_(state) {}

    double silence = 0.0;
    bool hasta = false;
    double limit = 0.0;
    // Sets Parar during this yield (counting from 1); 0 never does.
    int stopAtYield = 0;
    // Sets Parar during this progress refresh (counting from 1); 0 never does.
    int stopAtRefresh = 0;

    double silenceSeconds() override { return silence; }
    bool untilLimit() override { return hasta; }
    double limitSeconds() override { return limit; }
    void showCandidate(std::int64_t freeA, std::int64_t freeB) override;
    void progressRefresh() override;
    void yieldEvents() override;

    // Every accepted candidate so far, in order. A candidate's songs are read from Orden
    // once the search has recorded it, i.e. at the next acceptance or here.
    const std::vector<AcceptedCandidate>& candidates();
    int refreshes() const { return refreshes_; }
    int yields() const { return yields_; }

  private:
    void completeLast();

    catalogue::ProgramState& state_;
    std::vector<AcceptedCandidate> candidates_;
    bool lastIncomplete_ = false;
    int refreshes_ = 0;
    int yields_ = 0;
};

}  // namespace plan
