// The fast plan search against the plain reference search on any small case: the same
// accepted candidates in the same order, the same plan, the same stop. Besides short song
// lists it makes crowded ones: hundreds of songs of which at most two fit on side A, with
// silences long enough for the silences of all songs to pass 32 000 s or of a fraction of
// a frame, and TiempoCaraB set freely. Lengths are in milliseconds.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "plan/plan_search.h"
#include "plan/reference_search_support.h"
#include "plan/search_recorder_support.h"
#include "plan/search_state_support.h"

namespace {

struct Outcome {
    std::vector<plan::AcceptedCandidate> candidates;
    std::vector<std::int16_t> orden;
    std::int16_t numCaraA = 0;
    std::int64_t mejor = 0;
    bool parar = false;
    std::int16_t tiempoCaraA = 0;
    bool operator==(const Outcome&) const = default;
};

struct Case {
    std::vector<int> lengths;
    int capacity = 0;
    double silence = 0;
    bool hasta = false;
    double limit = 0;
    int stopAtYield = 0;
    int sideBShift = 0;
};

template <typename Search>
Outcome run(const Case& c, Search search) {
    catalogue::ProgramState state = plan::searchStateMs(c.lengths, c.capacity);
    state.TiempoCaraB = static_cast<std::int16_t>(state.TiempoCaraB + c.sideBShift);
    plan::RecordingSearchHooks hooks(state);
    hooks.silence = c.silence;
    hooks.hasta = c.hasta;
    hooks.limit = c.limit;
    hooks.stopAtYield = c.stopAtYield;
    plan::SearchMemory memory;
    const plan::SearchResult result = search(state, hooks, memory);
    Outcome out;
    out.candidates = hooks.candidates();
    for (int k = 1; k <= state.NumCaraA; ++k) out.orden.push_back(state.Orden(k));
    out.numCaraA = state.NumCaraA;
    out.mejor = result.Mejor;
    out.parar = state.Parar;
    out.tiempoCaraA = state.TiempoCaraA;
    return out;
}

// Silences the bounds once treated apart: fractions that are no small fraction, and
// silences so long that all of them together pass 32 000 s.
constexpr double OddSilences[] = {0.37, 1.0 / 7.0, 0.123456789, 59.37, 47.5, 60.0, 33.0, 2.5};

// Up to 620 songs of at least a third of side A each, so that the plain search stays quick.
bool makeCrowded(const std::uint8_t* data, std::size_t size, Case& c) {
    if (size < 12) return false;
    c.capacity = 60 + (data[1] | (data[2] << 8)) % 341;
    const int n = 30 + (data[3] | (data[4] << 8)) % 591;
    const int shortest = c.capacity / 3 + 1;
    const std::size_t pattern = size - 11;
    for (int i = 0; i < n; ++i)
        c.lengths.push_back((shortest + data[11 + static_cast<std::size_t>(i) % pattern] % 40) *
                                1000 +
                            data[8 + static_cast<std::size_t>(i) % 3] * 3);
    c.silence = OddSilences[data[5] % 8];
    c.hasta = (data[6] & 1) != 0;
    c.limit = data[6] % 80;
    c.stopAtYield = data[7] % 4;
    c.sideBShift = (data[10] << 7) % (32768 - c.capacity);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 6) return 0;
    Case c;
    if (data[0] >= 224) {
        if (!makeCrowded(data, size, c)) return 0;
    } else {
        const int n = 1 + data[0] % 11;
        if (size < static_cast<std::size_t>(6 + n)) return 0;
        // Many equal; milliseconds of whole seconds, of a track's sectors or any.
        for (int i = 0; i < n; ++i) {
            const int seconds = (data[6 + i] % 40) * 15;
            const int kind = data[6 + i] / 40 % 3;
            c.lengths.push_back(kind == 0   ? seconds * 1000
                                : kind == 1 ? (seconds * 75 + data[3] % 75) * 40 / 3
                                            : seconds * 1000 + data[4] * 3);
        }
        c.capacity = 15 * (data[1] % 160);
        const int silenceKind = data[2] % 5;
        c.silence = silenceKind == 0   ? 0.0
                    : silenceKind == 3 ? 0.5 + data[2] % 3
                    : silenceKind == 4 ? OddSilences[data[2] / 5 % 8]
                                       : 1 + data[2] % 60;
        c.hasta = (data[3] & 1) != 0;
        c.limit = data[4] % 200;
        c.stopAtYield = data[5] % 4;
    }

    const bool withSilence = c.silence > 0;
    const Outcome fast = run(c, [&](auto& state, auto& hooks, auto& memory) {
        return withSilence ? plan::BuscaConSilencio(state, hooks, memory)
                           : plan::BuscaSinSilencio(state, hooks, memory);
    });
    const Outcome reference = run(c, [&](auto& state, auto& hooks, auto& memory) {
        return withSilence ? plan::referenceBuscaConSilencio(state, hooks, memory,
                                                             plan::ReferenceVisit::AscendingSets)
                           : plan::referenceBuscaSinSilencio(state, hooks, memory,
                                                             plan::ReferenceVisit::AscendingSets);
    });
    if (!(fast == reference)) std::abort();
    if (fast.tiempoCaraA != c.capacity) std::abort();
    return 0;
}
