// The fast plan search against the plain reference search on any small case: the same
// accepted candidates in the same order, the same plan, the same stop.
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
    std::int16_t mejor = 0;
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
};

template <typename Search>
Outcome run(const Case& c, Search search) {
    catalogue::ProgramState state = plan::searchState(c.lengths, c.capacity);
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 6) return 0;
    Case c;
    const int n = 1 + data[0] % 11;
    if (size < static_cast<std::size_t>(6 + n)) return 0;
    for (int i = 0; i < n; ++i) c.lengths.push_back((data[6 + i] % 40) * 15);  // many equal
    c.capacity = 15 * (data[1] % 160);
    const int silenceKind = data[2] % 4;
    c.silence = silenceKind == 0 ? 0.0 : silenceKind == 3 ? 0.5 + data[2] % 3 : 1 + data[2] % 60;
    c.hasta = (data[3] & 1) != 0;
    c.limit = data[4] % 200;
    c.stopAtYield = data[5] % 4;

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
