#include "plan/search_without_silence.h"

#include <algorithm>

#include "plan/search_silence_rule.h"

namespace plan {
namespace {

constexpr std::int32_t RefreshEvery = 10000;

}  // namespace

SearchWithoutSilence::SearchWithoutSilence(catalogue::ProgramState& state, SearchHooks& hooks,
                                           SearchMemory& memory)
    : SearchRun(state, hooks),
      memory_(memory),
      shortestFrom_(static_cast<std::size_t>(songCount()) + 2, NoSong),
      largestRestanteForB_(2 * std::int64_t{state.TiempoCaraB} - state.TiempoTotal) {
    for (int song = songCount(); song >= 1; --song) {
        shortestFrom_[static_cast<std::size_t>(song)] =
            std::min(length(song), shortestFrom_[static_cast<std::size_t>(song) + 1]);
    }
    const std::span<const int> lengths = lengthList();
    if (std::all_of(lengths.begin(), lengths.end(), [](int length) { return length >= 0; })) {
        sums_.emplace(lengths, 1, 0, 1, std::max<std::int64_t>(state.TiempoCaraA, 0));
    }
}

SearchResult SearchWithoutSilence::run() {
    step(1, 1, NoSong);
    return SearchResult{mejor()};
}

// Levels still on the stack when Parar is set finish their loops, placing and evaluating
// (a deeper step returns at once), exactly like the search over every ordering; the only
// levels cut short are those where no candidate left could be accepted.
void SearchWithoutSilence::step(int nivel, int first, int shortestSkipped) {
    if (stopRequested()) {
        return;
    }
    for (int song = first; song <= songCount(); ++song) {
        if (!mayAccept(song, restante(), shortestSkipped)) {
            return;
        }
        const int seconds = length(song);
        if (restante() >= seconds && mayAccept(song + 1, restante() - seconds, shortestSkipped)) {
            place(nivel, song);
            evaluate(nivel,
                     std::min(shortestSkipped, shortestFrom_[static_cast<std::size_t>(song) + 1]));
            step(nivel + 1, song + 1, shortestSkipped);
            remove(song);
        }
        shortestSkipped = std::min(shortestSkipped, seconds);
    }
}

// A candidate in this branch is the songs placed plus some of songs first..n, and is
// accepted only if its Restante is below Mejor, within what side B allows, and no more
// than the shortest song skipped (or it would not be evaluated). Every set of songs
// first..n with a sum in that range can be grown by songs of first..n that still fit into
// one that is evaluated, so the test cuts only branches without an accepted candidate.
bool SearchWithoutSilence::mayAccept(int first, int seconds, int shortestSkipped) const {
    if (!sums_) {
        return true;
    }
    std::int64_t lowest =
        std::max<std::int64_t>(std::int64_t{seconds} - mejor() + 1, seconds - largestRestanteForB_);
    if (shortestSkipped != NoSong) {
        lowest = std::max<std::int64_t>(lowest, std::int64_t{seconds} - shortestSkipped);
    }
    return sums_->reaches(first, 0, lowest, seconds);
}

// shortestLeft: the shortest length among the songs not placed, NoSong when all are.
void SearchWithoutSilence::evaluate(int nivel, int shortestLeft) {
    const int seconds = restante();
    if (seconds > (shortestLeft == NoSong ? 0 : shortestLeft)) {
        return;
    }
    if (++memory_.PasosSinSilencio % RefreshEvery == 0) {
        memory_.PasosSinSilencio = 0;
        hooks_.progressRefresh();
    }
    if (mejor() <= seconds) {
        return;
    }
    const int tiempoCaraB = state_.TiempoCaraB;
    memory_.LibreBSinSilencio =
        saturate16(tiempoCaraB - (std::int64_t{state_.TiempoTotal} - (tiempoCaraB - seconds)));
    if (memory_.LibreBSinSilencio >= 0) {
        accept(nivel, seconds, memory_.LibreBSinSilencio);
    }
}

}  // namespace plan
