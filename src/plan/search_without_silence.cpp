#include "plan/search_without_silence.h"

#include <algorithm>

namespace plan {
namespace {

constexpr std::int32_t RefreshEvery = 10000;

}  // namespace

SearchWithoutSilence::SearchWithoutSilence(catalogue::ProgramState& state, SearchHooks& hooks,
                                           SearchMemory& memory)
    : SearchRun(state, hooks),
      memory_(memory),
      shortestFrom_(static_cast<std::size_t>(songCount()) + 2, NoSong),
      largestRestanteForB_(capacityA() + capacityB() - total()) {
    for (int song = songCount(); song >= 1; --song) {
        shortestFrom_[static_cast<std::size_t>(song)] =
            std::min(length(song), shortestFrom_[static_cast<std::size_t>(song) + 1]);
    }
}

SearchResult SearchWithoutSilence::run() {
    step(1, 1, NoSong);
    return SearchResult{mejor()};
}

// Levels still on the stack when Parar is set finish their loops, placing and evaluating
// (a deeper step returns at once), exactly like the search over every ordering; the only
// levels cut short are those where no candidate left could be accepted.
void SearchWithoutSilence::step(int nivel, int first, std::int64_t shortestSkipped) {
    if (stopRequested()) {
        return;
    }
    for (int song = first; song <= songCount(); ++song) {
        if (!sums_ && ++steps_ == StepsBeforeTable) {
            sums_.emplace(lengthList(), capacityA());
        }
        if (!mayAccept(song, restante(), shortestSkipped)) {
            return;
        }
        const std::int64_t frames = length(song);
        if (restante() >= frames && mayAccept(song + 1, restante() - frames, shortestSkipped)) {
            place(nivel, song);
            evaluate(nivel,
                     std::min(shortestSkipped, shortestFrom_[static_cast<std::size_t>(song) + 1]));
            step(nivel + 1, song + 1, shortestSkipped);
            remove(song);
        }
        shortestSkipped = std::min(shortestSkipped, frames);
    }
}

// A candidate in this branch is the songs placed plus some of songs first..n, and is
// accepted only if its Restante is below Mejor, within what side B allows, and no more
// than the shortest song skipped (or it would not be evaluated). Every set of songs
// first..n with a total in that range can be grown by songs of first..n that still fit
// into one that is evaluated, so the test cuts only branches without an accepted
// candidate.
bool SearchWithoutSilence::mayAccept(int first, std::int64_t restante,
                                     std::int64_t shortestSkipped) const {
    std::int64_t lowest = std::max(restante - mejor() + 1, restante - largestRestanteForB_);
    if (shortestSkipped != NoSong) {
        lowest = std::max(lowest, restante - shortestSkipped);
    }
    // Side B cannot take the rest whatever side A holds: nothing to find.
    if (largestRestanteForB_ < 0) {
        return false;
    }
    return !sums_ || sums_->reaches(first, lowest, restante);
}

// shortestLeft: the shortest length among the songs not placed, NoSong when all are.
void SearchWithoutSilence::evaluate(int nivel, std::int64_t shortestLeft) {
    const std::int64_t frames = restante();
    if (frames > (shortestLeft == NoSong ? 0 : shortestLeft)) {
        return;
    }
    if (++memory_.PasosSinSilencio % RefreshEvery == 0) {
        memory_.PasosSinSilencio = 0;
        hooks_.progressRefresh();
    }
    if (mejor() <= frames) {
        return;
    }
    memory_.LibreBSinSilencio = capacityB() - (total() - placedFrames());
    if (memory_.LibreBSinSilencio >= 0) {
        accept(nivel, frames, memory_.LibreBSinSilencio);
    }
}

}  // namespace plan
