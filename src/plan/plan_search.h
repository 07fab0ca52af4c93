#pragma once
// The plan search: which songs go on side A so that side A keeps the least free time
// while side B still takes every other song. Two variants, with and without silences
// between songs. Every length, capacity and free time is counted in CD frames of 1/75 s
// (catalogue/sound_length.h): what the songs and silences really take on the tape. Both visit every
// set of songs once, in ascending song order, and prune a branch only where no candidate in it
// could be accepted, so they accept the same candidates, in the same sequence, as a search over
// every ordering would.

#include <cstdint>

#include "catalogue/program_state.h"

namespace plan {

// What the search touches outside the song tables.
class SearchHooks {
  public:
    virtual ~SearchHooks() = default;
    // Seconds of silence between songs (the text of Segundo read leniently); read
    // anew at each evaluation.
    virtual double silenceSeconds() = 0;
    // True in the "&Hasta" state (Check1 not ticked).
    virtual bool untilLimit() = 0;
    // The limit of free time on side A (the text of Text1 read leniently).
    virtual double limitSeconds() = 0;
    // A candidate was accepted: Label7 shows the free-time line for these values, in
    // frames.
    virtual void showCandidate(std::int64_t freeA, std::int64_t freeB) = 0;
    // The periodic progress refresh (elapsed time, Label8 or the minimized caption,
    // and a yield to pending events).
    virtual void progressRefresh() = 0;
    // Yield to pending events (right after an accepted candidate was shown).
    virtual void yieldEvents() = 0;
};

// Values the search keeps from one run to the next (times in frames).
struct SearchMemory {
    std::int32_t PasosConSilencio = 0;
    std::int32_t PasosSinSilencio = 0;
    std::int64_t SilencioA = 0;
    std::int64_t MejorLibreA = 0;
    std::int64_t LibreBConSilencio = 0;
    std::int64_t LibreBSinSilencio = 0;
};

// The value of Mejor while no candidate has been accepted: above any free time side A
// can have.
inline constexpr std::int64_t NoPlan = std::int64_t{1} << 62;

// The outcome of one search, besides what it writes into the program state
// (Orden 1..NumCaraA, NumCaraA, Parar).
struct SearchResult {
    std::int64_t Mejor = NoPlan;  // Restante (frames) of the best accepted candidate
};

// Runs the whole search from the first level. Reads Canciones (their LongitudMs),
// NumCanciones, TiempoCaraA, TiempoCaraB and Parar (which hooks may set while the search
// yields); writes Orden, NumCaraA and Parar. TiempoCaraA is left as it was.
SearchResult BuscaConSilencio(catalogue::ProgramState& state, SearchHooks& hooks,
                              SearchMemory& memory);
SearchResult BuscaSinSilencio(catalogue::ProgramState& state, SearchHooks& hooks,
                              SearchMemory& memory);

}  // namespace plan
