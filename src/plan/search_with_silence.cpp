#include "plan/search_with_silence.h"

#include <cstring>
#include <span>

namespace plan {
namespace {

constexpr std::int32_t refreshEvery = 5000;

bool sameValue(double first, double second) {
    return std::memcmp(&first, &second, sizeof first) == 0;
}

}  // namespace

SearchWithSilence::SearchWithSilence(catalogue::ProgramState& state, SearchHooks& hooks,
                                     SearchMemory& memory)
    : SearchRun(state, hooks), memory_(memory), silence_(hooks.silenceSeconds()), rule_(silence_) {
    const std::span<const int> lengths = lengthList();
    window_.emplace(rule_, state.TiempoCaraA, state.TiempoCaraB, state.TiempoTotal, lengths);
    if (window_->usable()) {
        sums_.emplace(lengths, window_->scale(), window_->offset(), window_->classes(),
                      window_->cap());
        pruning_ = true;
        if (!window_->exact()) {
            dead_.emplace();
        }
    }
}

SearchResult SearchWithSilence::run() {
    step(1, 1, 0, 0);
    return SearchResult{mejor()};
}

// Levels still on the stack when Parar is set finish their loops, placing and evaluating
// (a deeper step returns at once), exactly like the search over every ordering; the only
// levels cut short are those where no candidate left could be accepted.
void SearchWithSilence::step(int nivel, int first, std::int64_t placedWeight, int placedParity) {
    if (stopRequested()) {
        return;
    }
    const bool remembered = dead_ && pruning_;
    if (remembered && dead_->contains(first, placedSeconds(), nivel - 1)) {
        return;
    }
    loop(nivel, first, placedWeight, placedParity);
    // Every candidate of the branch has now been accepted or turned down against a best
    // that only improves, so none will be accepted on a second visit. A branch cut short
    // by Parar is no exception: once Parar is set no branch is entered again.
    if (remembered) {
        dead_->insert(first, placedSeconds(), nivel - 1);
    }
}

void SearchWithSilence::loop(int nivel, int first, std::int64_t placedWeight, int placedParity) {
    for (int song = first; song <= songCount(); ++song) {
        if (!mayAccept(song, placedWeight, placedParity)) {
            return;
        }
        const int seconds = length(song);
        if (restante() < seconds) {
            continue;
        }
        const std::int64_t weight = placedWeight + window_->weight(seconds);
        const int parity = placedParity ^ (seconds & 1);
        if (!mayAccept(song + 1, weight, parity)) {
            continue;
        }
        place(nivel, song);
        evaluate(nivel);
        step(nivel + 1, song + 1, weight, parity);
        remove(song);
    }
}

bool SearchWithSilence::mayAccept(int first, std::int64_t placedWeight, int placedParity) const {
    return !pruning_ || window_->mayReach(*sums_, first, placedWeight, placedParity);
}

// The silence is read anew at each evaluation; should it ever differ from the value the
// bounds were built for, the bounds no longer hold and the rest of the run prunes nothing.
void SearchWithSilence::readSilence() {
    const double silence = hooks_.silenceSeconds();
    if (!sameValue(silence, silence_)) {
        silence_ = silence;
        rule_ = SilenceRule(silence);
        pruning_ = false;
    }
}

int SearchWithSilence::bestFreeA() const {
    return mejor() == NoPlan ? NoPlan : memory_.MejorLibreA;
}

// Accepted on the free time after silences alone: room left on side A, less of it than
// the best so far, and room on side B for every other song with its silences.
void SearchWithSilence::evaluate(int nivel) {
    if (++memory_.PasosConSilencio % refreshEvery == 0) {
        memory_.PasosConSilencio = 0;
        hooks_.progressRefresh();
    }
    readSilence();
    memory_.SilencioA = rule_.silenceOnSideA(nivel);
    memory_.LibreBConSilencio =
        rule_.freeOnSideB(songCount(), nivel, state_.TiempoCaraB, state_.TiempoTotal, restante());
    if (mejor() == NoPlan) {
        memory_.MejorLibreA = NoPlan;
    }
    const int libreA = restante() - memory_.SilencioA;
    if (memory_.MejorLibreA <= libreA || libreA < 0) {
        memory_.LibreBConSilencio = -1;
    }
    if (memory_.LibreBConSilencio >= 0) {
        accept(nivel, libreA, memory_.LibreBConSilencio);
        memory_.MejorLibreA = static_cast<std::int16_t>(libreA);
        if (pruning_) {
            window_->setBest(bestFreeA());
        }
    }
}

}  // namespace plan
