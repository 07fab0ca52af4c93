#include "plan/search_with_silence.h"

#include <bit>
#include <cstdint>
#include <span>

namespace plan {
namespace {

constexpr std::int32_t RefreshEvery = 5000;

bool sameValue(double first, double second) {
    // The same bits: unlike ==, tells -0.0 from 0.0 and finds a NaN equal to itself.
    return std::bit_cast<std::uint64_t>(first) == std::bit_cast<std::uint64_t>(second);
}

}  // namespace

// A silence that is a small fraction (every one the window lets the user type) gets the
// cheaper bound on one weight; any other gets the table by count of songs. Both cut only
// branches without an accepted candidate.
SearchWithSilence::SearchWithSilence(catalogue::ProgramState& state, SearchHooks& hooks,
                                     SearchMemory& memory)
    : SearchRun(state, hooks), memory_(memory), silence_(hooks.silenceSeconds()), rule_(silence_) {
    const std::span<const int> lengths = lengthList();
    window_.emplace(rule_, state.TiempoCaraA, state.TiempoCaraB, state.TiempoTotal, lengths);
    if (window_->usable()) {
        sums_.emplace(lengths, window_->scale(), window_->offset(), window_->classes(),
                      window_->cap());
        pruning_ = true;
        return;
    }
    window_.reset();
    band_.emplace(rule_, state.TiempoCaraA, state.TiempoCaraB, state.TiempoTotal, lengths);
    pruning_ = band_->usable();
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
    for (int song = first; song <= songCount(); ++song) {
        if (!mayAccept(song, {nivel - 1, placedSeconds(), placedWeight, placedParity})) {
            return;
        }
        const int seconds = length(song);
        if (restante() < seconds) {
            continue;
        }
        const Placed withSong{nivel, placedSeconds() + seconds,
                              placedWeight + (window_ ? window_->weight(seconds) : 0),
                              placedParity ^ (seconds & 1)};
        if (!mayAccept(song + 1, withSong)) {
            continue;
        }
        place(nivel, song);
        evaluate(nivel);
        step(nivel + 1, song + 1, withSong.weight, withSong.parity);
        remove(song);
    }
}

bool SearchWithSilence::mayAccept(int first, const Placed& placed) const {
    if (!pruning_) {
        return true;
    }
    if (window_) {
        return window_->mayReach(*sums_, first, placed.weight, placed.parity);
    }
    return band_->mayReach(first, placed.seconds, placed.songs);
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
    if (++memory_.PasosConSilencio % RefreshEvery == 0) {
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
        if (pruning_ && window_) {
            window_->setBest(bestFreeA());
        } else if (pruning_) {
            band_->setBest(bestFreeA());
        }
    }
}

}  // namespace plan
