// The fast search against the plain reference on thousands of random small cases: the
// same candidates accepted in the same order, the same plan and the same stop. On the
// smallest cases the reference also visits every ordering, which shows that visiting
// each set once in ascending order changes nothing.

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "plan/plan_search.h"
#include "plan/reference_search_support.h"
#include "plan/search_recorder_support.h"
#include "plan/search_state_support.h"

namespace plan {
namespace {

struct RandomCase {
    std::vector<int> lengths;
    int capacity = 0;
    double silence = 0.0;
    bool hasta = false;
    double limit = 0.0;
    int stopAtYield = 0;
    std::int16_t staleBestFreeA = 0;
    // The search reads TiempoTotal and TiempoCaraB as given; it must agree with the
    // reference even where they do not match the songs and side A.
    int totalShift = 0;
    int sideBShift = 0;
};

std::string describe(const RandomCase& c) {
    std::ostringstream out;
    out << "lengths";
    for (const int length : c.lengths) {
        out << ' ' << length;
    }
    out << "; capacity " << c.capacity << "; silence " << c.silence << "; "
        << (c.hasta ? "until " : "all, limit ") << c.limit << "; stop at yield " << c.stopAtYield
        << "; total shift " << c.totalShift << "; side B shift " << c.sideBShift;
    return out.str();
}

// Lengths drawn from a few values so that many are equal, some of them 0; capacities
// from far too small to roomy; limits and stops now and then.
class CaseMaker {
  public:
    explicit CaseMaker(unsigned seed) : random_(seed) {}

    RandomCase make(bool withSilence) {
        RandomCase c;
        const int songs = between(2, 14);
        std::vector<int> palette;
        for (int value = between(1, 5); value > 0; --value) {
            palette.push_back(chance(15) ? 0 : between(1, 400));
        }
        int total = 0;
        for (int song = 0; song < songs; ++song) {
            const int length = chance(60) ? palette[static_cast<std::size_t>(
                                                between(0, static_cast<int>(palette.size()) - 1))]
                                          : between(0, 400);
            c.lengths.push_back(length);
            total += length;
        }
        if (withSilence) {
            // Exact fractions, and values near them that are none (their bounds are
            // widened instead, and a half can round the other way).
            static constexpr double fractions[] = {0.5, 2.5,  0.25, 0.3,    1.0 / 3.0,
                                                   7.5, 0.37, 1.23, 0.5015, 2.4985};
            c.silence = chance(30) ? fractions[between(0, 9)] : between(1, 60);
        }
        // Room for about half the silences as well.
        const int silences = static_cast<int>(c.silence * songs / 2);
        c.capacity = std::max(0, total / 2 + silences + between(-total / 4, total / 3 + 60));
        if (chance(30)) {
            c.hasta = true;
            c.limit = chance(20) ? between(0, 100) + 0.5 : between(0, 120);
        } else if (chance(20)) {
            c.limit = between(0, 300);  // left in the hidden box; must not matter
        }
        if (chance(25)) {
            c.stopAtYield = between(1, 4);
        }
        c.staleBestFreeA = static_cast<std::int16_t>(between(0, 60));
        if (chance(10)) {
            c.totalShift = between(-100, 100);
            c.sideBShift = between(-100, 100);
        }
        return c;
    }

  private:
    int between(int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random_);
    }
    bool chance(int percent) { return between(1, 100) <= percent; }

    std::mt19937 random_;
};

struct Outcome {
    std::vector<AcceptedCandidate> accepted;
    std::int16_t mejor = 0;
    bool parar = false;
    std::int16_t numCaraA = 0;
    std::vector<std::int16_t> plan;
    std::int16_t tiempoCaraA = 0;

    bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& outcome) {
    out << "Mejor " << outcome.mejor << ", Parar " << outcome.parar << ", NumCaraA "
        << outcome.numCaraA << ", TiempoCaraA " << outcome.tiempoCaraA << ", accepted";
    for (const AcceptedCandidate& candidate : outcome.accepted) {
        out << ' ' << candidate;
    }
    return out;
}

template <typename Search>
Outcome runSearch(const RandomCase& c, Search search) {
    catalogue::ProgramState state = searchState(c.lengths, c.capacity);
    state.TiempoTotal = static_cast<std::int16_t>(state.TiempoTotal + c.totalShift);
    state.TiempoCaraB = static_cast<std::int16_t>(state.TiempoCaraB + c.sideBShift);
    RecordingSearchHooks hooks(state);
    hooks.silence = c.silence;
    hooks.hasta = c.hasta;
    hooks.limit = c.limit;
    hooks.stopAtYield = c.stopAtYield;
    SearchMemory memory;
    memory.MejorLibreA = c.staleBestFreeA;
    Outcome outcome;
    outcome.mejor = search(state, hooks, memory).Mejor;
    outcome.accepted = hooks.candidates();
    outcome.parar = state.Parar;
    outcome.numCaraA = state.NumCaraA;
    for (int position = 1; position <= state.NumCaraA; ++position) {
        outcome.plan.push_back(state.Orden(position));
    }
    outcome.tiempoCaraA = state.TiempoCaraA;
    return outcome;
}

constexpr int casesPerVariant = 10000;
constexpr int largestForOrderings = 8;

struct Variant {
    const char* name;
    bool withSilence;
    SearchResult (*fast)(catalogue::ProgramState&, SearchHooks&, SearchMemory&);
    SearchResult (*reference)(catalogue::ProgramState&, SearchHooks&, SearchMemory&,
                              ReferenceVisit);
};

void PrintTo(const Variant& variant, std::ostream* out) {
    *out << variant.name;
}

class SearchEquivalence : public ::testing::TestWithParam<Variant> {};

TEST_P(SearchEquivalence, FastSearchAcceptsWhatThePlainSearchAccepts) {
    const Variant& variant = GetParam();
    CaseMaker maker(variant.withSilence ? 1987u : 1492u);
    int withPlan = 0;
    int stopped = 0;
    for (int index = 0; index < casesPerVariant; ++index) {
        const RandomCase c = maker.make(variant.withSilence);
        const Outcome fast = runSearch(c, variant.fast);
        const Outcome sets = runSearch(c, [&](auto& state, auto& hooks, auto& memory) {
            return variant.reference(state, hooks, memory, ReferenceVisit::AscendingSets);
        });
        ASSERT_EQ(fast, sets) << "case " << index << ": " << describe(c);
        ASSERT_EQ(fast.tiempoCaraA, c.capacity) << describe(c);
        if (c.lengths.size() <= largestForOrderings) {
            const Outcome orderings = runSearch(c, [&](auto& state, auto& hooks, auto& memory) {
                return variant.reference(state, hooks, memory, ReferenceVisit::EveryOrdering);
            });
            ASSERT_EQ(orderings, sets) << "case " << index << ": " << describe(c);
        }
        withPlan += fast.accepted.empty() ? 0 : 1;
        stopped += fast.parar ? 1 : 0;
    }
    // The cases must exercise both outcomes, not only trivial ones.
    EXPECT_GT(withPlan, casesPerVariant / 2);
    EXPECT_LT(withPlan, casesPerVariant);
    EXPECT_GT(stopped, casesPerVariant / 10);
}

INSTANTIATE_TEST_SUITE_P(
    BothVariants, SearchEquivalence,
    ::testing::Values(Variant{"WithSilence", true, &BuscaConSilencio, &referenceBuscaConSilencio},
                      Variant{"WithoutSilence", false, &BuscaSinSilencio,
                              &referenceBuscaSinSilencio}),
    [](const ::testing::TestParamInfo<Variant>& info) { return info.param.name; });

}  // namespace
}  // namespace plan
