#include "plan/search_with_silence.h"

#include <vector>

#include "catalogue/sound_length.h"

namespace plan {
namespace {

constexpr std::int32_t RefreshEvery = 5000;

}  // namespace

SearchWithSilence::SearchWithSilence(catalogue::ProgramState& state, SearchHooks& hooks,
                                     SearchMemory& memory)
    : SearchRun(state, hooks),
      memory_(memory),
      silence_(catalogue::silenceFrames(hooks.silenceSeconds())) {
    const std::int64_t allWeights = total() + songCount() * silence_;
    noSplit_ = allWeights - capacityB() - silence_ > capacityA() + silence_;
}

void SearchWithSilence::buildTable() {
    std::vector<std::int64_t> weights;
    weights.reserve(static_cast<std::size_t>(songCount()));
    for (const std::int64_t frames : lengthList()) weights.push_back(frames + silence_);
    sums_.emplace(weights, capacityA() + silence_);
    pruning_ = sums_->usable();
}

SearchResult SearchWithSilence::run() {
    step(1, 1, 0);
    return SearchResult{mejor()};
}

// Levels still on the stack when Parar is set finish their loops, placing and evaluating
// (a deeper step returns at once), exactly like the search over every ordering; the only
// levels cut short are those where no candidate left could be accepted.
void SearchWithSilence::step(int nivel, int first, std::int64_t placedWeight) {
    if (stopRequested()) {
        return;
    }
    for (int song = first; song <= songCount(); ++song) {
        if (!sums_ && pruning_ && ++steps_ == StepsBeforeTable) {
            buildTable();
        }
        if (!mayAccept(song, placedWeight)) {
            return;
        }
        const std::int64_t frames = length(song);
        if (restante() < frames) {
            continue;
        }
        const std::int64_t withSong = placedWeight + frames + silence_;
        if (!mayAccept(song + 1, withSong)) {
            continue;
        }
        place(nivel, song);
        evaluate(nivel);
        step(nivel + 1, song + 1, withSong);
        remove(song);
    }
}

// Accepted weights W: LibreA = capacity + G - W at least 0 and below the best so far;
// side B's songs and silences, total + n x G - W - G, no more than its capacity (with
// every song on side A that bound is capacity B + G >= 0, which holds whenever side B's
// own condition does).
bool SearchWithSilence::mayAccept(int first, std::int64_t placedWeight) const {
    if (!pruning_) {
        return true;
    }
    if (noSplit_) {
        return false;
    }
    if (!sums_) {
        return true;
    }
    const std::int64_t high = capacityA() + silence_;
    const std::int64_t allWeights = total() + songCount() * silence_;
    std::int64_t low = allWeights - capacityB() - silence_;
    if (bestFreeA() != NoPlan) {
        low = std::max(low, high - bestFreeA() + 1);
    }
    return sums_->reaches(first, low - placedWeight, high - placedWeight);
}

// The silence is read anew at each evaluation; should it ever differ from the value the
// table was built for, the table no longer holds and the rest of the run prunes nothing.
void SearchWithSilence::readSilence() {
    const std::int64_t silence = catalogue::silenceFrames(hooks_.silenceSeconds());
    if (silence != silence_) {
        silence_ = silence;
        pruning_ = false;
    }
}

std::int64_t SearchWithSilence::bestFreeA() const {
    return mejor() == NoPlan ? NoPlan : memory_.MejorLibreA;
}

// Accepted on the free time after silences alone: room left on side A, less of it than
// the best so far, and room on side B for every other song with its silences.
void SearchWithSilence::evaluate(int nivel) {
    if (++memory_.PasosConSilencio % RefreshEvery == 0) {
        memory_.PasosConSilencio = 0;
        hooks_.progressRefresh();
    }
    readSilence();
    const int n = songCount();
    memory_.SilencioA = (nivel - 1) * silence_;
    memory_.LibreBConSilencio =
        n == nivel ? capacityB()
                   : capacityB() - (total() - placedFrames()) - (n - nivel - 1) * silence_;
    if (mejor() == NoPlan) {
        memory_.MejorLibreA = NoPlan;
    }
    const std::int64_t libreA = restante() - memory_.SilencioA;
    if (memory_.MejorLibreA <= libreA || libreA < 0) {
        memory_.LibreBConSilencio = -1;
    }
    if (memory_.LibreBConSilencio >= 0) {
        accept(nivel, libreA, memory_.LibreBConSilencio);
        memory_.MejorLibreA = libreA;
    }
}

}  // namespace plan
