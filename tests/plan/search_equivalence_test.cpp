// The fast search against the plain reference on thousands of random small cases: the
// same candidates accepted in the same order, the same plan and the same stop. On the
// smallest cases the reference also visits every ordering, which shows that visiting
// each set once in ascending order changes nothing.

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/sound_length.h"
#include "plan/plan_search.h"
#include "plan/reference_search_support.h"
#include "plan/search_optimum_support.h"
#include "plan/search_recorder_support.h"
#include "plan/search_state_support.h"

namespace plan {
namespace {

struct RandomCase {
    std::vector<int> lengths;  // milliseconds
    int capacity = 0;
    double silence = 0.0;
    bool hasta = false;
    double limit = 0.0;
    int stopAtYield = 0;
    std::int64_t staleBestFreeA = 0;
    // The search reads TiempoCaraB as given; it must agree with the reference even where
    // it does not match side A.
    int sideBShift = 0;
};

std::string describe(const RandomCase& c) {
    std::ostringstream out;
    out << "lengths (ms)";
    for (const int length : c.lengths) {
        out << ' ' << length;
    }
    out << "; capacity " << c.capacity << "; silence " << c.silence << "; "
        << (c.hasta ? "until " : "all, limit ") << c.limit << "; stop at yield " << c.stopAtYield
        << "; side B shift " << c.sideBShift;
    return out.str();
}

// Lengths in milliseconds drawn from a few values so that many are equal, some of them 0,
// some whole seconds and most not; capacities from far too small to roomy; limits and
// stops now and then.
class CaseMaker {
  public:
    explicit CaseMaker(unsigned seed) : random_(seed) {}

    RandomCase make(bool withSilence) {
        RandomCase c;
        const int songs = between(2, 14);
        std::vector<int> palette;
        for (int value = between(1, 5); value > 0; --value) {
            palette.push_back(chance(15) ? 0 : lengthMs());
        }
        int total = 0;
        for (int song = 0; song < songs; ++song) {
            const int length = chance(60) ? palette[static_cast<std::size_t>(
                                                between(0, static_cast<int>(palette.size()) - 1))]
                                          : lengthMs();
            c.lengths.push_back(length);
            total += length / 1000;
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
        c.staleBestFreeA = between(0, 60 * 75);
        if (chance(10)) {
            c.sideBShift = between(-100, 100);
        }
        return c;
    }

  private:
    // Up to 400 s: whole seconds, a track's sectors in milliseconds, or any length.
    int lengthMs() {
        const int percent = between(1, 100);
        if (percent <= 30) return between(0, 400) * 1000;
        if (percent <= 60) return (between(0, 30000) * 40 + 1) / 3;
        return between(0, 400000);
    }

    int between(int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random_);
    }
    bool chance(int percent) { return between(1, 100) <= percent; }

    std::mt19937 random_;
};

struct Outcome {
    std::vector<AcceptedCandidate> accepted;
    std::int64_t mejor = 0;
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
    catalogue::ProgramState state = searchStateMs(c.lengths, c.capacity);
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

// Shapes the bounds once gave up on, at sizes the plain search still answers: hundreds of
// songs of which at most two fit on side A, with silences so long that the silences of
// all songs pass 32 000 s, and silences of many frames or a fraction of one. TiempoCaraB
// is set freely so that side B sometimes takes the rest.
RandomCase crowdedCase(std::mt19937& random) {
    const auto between = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    static constexpr double silences[] = {60.0, 59.37, 1.0 / 7.0, 0.37, 47.5, 33.0, 0.123456789};
    RandomCase c;
    c.capacity = between(60, 400);
    const int songs = between(30, 620);
    const int palette = between(1, 4);
    for (int song = 0; song < songs; ++song) {
        const int shortest = c.capacity / 3 + 1;
        const int seconds = song % palette == 0 ? between(shortest, c.capacity + 20)
                                                : shortest + 7 * (song % palette);
        c.lengths.push_back(seconds * 1000 + (song % palette == 0 ? between(0, 999) : 0));
    }
    c.silence = silences[between(0, 6)];
    c.hasta = between(0, 3) == 0;
    c.limit = between(0, 80);
    c.stopAtYield = between(0, 3) == 0 ? between(1, 3) : 0;
    c.sideBShift = between(0, 32767 - c.capacity);
    return c;
}

TEST(SearchEquivalenceShapes, CrowdedTablesAndLongSilencesAcceptWhatThePlainSearchAccepts) {
    std::mt19937 random(2024u);
    int withPlan = 0;
    constexpr int cases = 100;
    for (int index = 0; index < cases; ++index) {
        const RandomCase c = crowdedCase(random);
        const Outcome fast = runSearch(c, &BuscaConSilencio);
        const Outcome plain = runSearch(c, [](auto& state, auto& hooks, auto& memory) {
            return referenceBuscaConSilencio(state, hooks, memory, ReferenceVisit::AscendingSets);
        });
        ASSERT_EQ(fast, plain) << "case " << index << ": " << describe(c);
        withPlan += fast.accepted.empty() ? 0 : 1;
    }
    // Side B must hold the rest with its silences: most of these tables have no split.
    EXPECT_GT(withPlan, cases / 10);
    EXPECT_LT(withPlan, cases);
}

// Full song tables on the longest tape, where the plain search cannot follow: a run in
// the "&Todas" state must end on the best free time on side A that any split allows.
struct LargeShape {
    const char* name;
    std::vector<int> lengths;  // milliseconds
    int capacity;
    double silence;  // 0: the search without silence
};

// Whole seconds, as milliseconds.
std::vector<int> lengthsCycling(int songs, std::vector<int> values) {
    std::vector<int> lengths;
    for (int song = 0; song < songs; ++song) {
        lengths.push_back(values[static_cast<std::size_t>(song) % values.size()] * 1000);
    }
    return lengths;
}

// 1-20 s; with ripped lengths, any millisecond in between.
std::vector<int> shortSongs(int songs, bool ripped = false) {
    std::mt19937 random(999u);
    std::vector<int> lengths;
    for (int song = 0; song < songs; ++song) {
        lengths.push_back(ripped ? std::uniform_int_distribution<int>(1000, 20999)(random)
                                 : std::uniform_int_distribution<int>(1, 20)(random) * 1000);
    }
    return lengths;
}

TEST(SearchEquivalenceShapes, FullTablesEndOnTheBestSplitThereIs) {
    const std::vector<LargeShape> shapes = {
        {"999 songs of 1-20 s, 33 s apart", shortSongs(999), 7200, 33.0},
        {"999 songs of 1-20 s, 60 s apart", shortSongs(999), 7200, 60.0},
        {"200 songs of 1-20 s, 33 s apart", shortSongs(200), 4400, 33.0},
        {"200 songs of 1-20 s, 60 s apart", shortSongs(200), 7200, 60.0},
        {"999 songs of 14 s, 0.37 s apart", lengthsCycling(999, {14}), 7200, 0.37},
        {"999 songs of 14 s, no silence", lengthsCycling(999, {14}), 7007, 0.0},
        {"even lengths on an odd side, 2 s apart", lengthsCycling(600, {10, 12, 16, 18}), 4801,
         2.0},
        {"even lengths on an odd side", lengthsCycling(999, {10, 12, 16, 18}), 6999, 0.0},
        {"primes, a seventh of a second apart", lengthsCycling(700, {7, 11, 13, 17, 19, 23}), 5401,
         1.0 / 7.0},
        {"one second too short", lengthsCycling(998, {14}), 6985, 0.0},
        {"one second too short, 2 s apart", lengthsCycling(500, {14}), 3997, 2.0},
        {"999 ripped songs of 1-21 s", shortSongs(999, true), 5260, 0.0},
        {"999 ripped songs of 1-21 s, 2 s apart", shortSongs(999, true), 7200, 2.0},
        {"600 ripped songs of 1-21 s, 0.37 s apart", shortSongs(600, true), 4000, 0.37},
    };
    for (const LargeShape& shape : shapes) {
        catalogue::ProgramState state = searchStateMs(shape.lengths, shape.capacity);
        RecordingSearchHooks hooks(state);
        hooks.silence = shape.silence;
        SearchMemory memory;
        SplitSides sides{{},
                         catalogue::secondsToFrames(shape.capacity),
                         catalogue::secondsToFrames(shape.capacity),
                         0};
        for (int song = 1; song <= state.NumCanciones; ++song) {
            sides.lengths.push_back(catalogue::songFrames(state.Canciones(song)));
            sides.total += sides.lengths.back();
        }
        const bool withSilence = shape.silence > 0.0;
        const std::int64_t best =
            withSilence ? bestFreeAWithSilence(sides, catalogue::silenceFrames(shape.silence))
                        : bestFreeAWithoutSilence(sides);
        const SearchResult result = withSilence ? BuscaConSilencio(state, hooks, memory)
                                                : BuscaSinSilencio(state, hooks, memory);
        const auto& accepted = hooks.candidates();
        if (best == NoSplit) {
            EXPECT_EQ(result.Mejor, NoPlan) << shape.name;
            EXPECT_TRUE(accepted.empty()) << shape.name;
        } else {
            ASSERT_FALSE(accepted.empty()) << shape.name;
            EXPECT_EQ(accepted.back().freeA, best) << shape.name;
            EXPECT_EQ(state.Parar, best == 0) << shape.name;
        }
        EXPECT_EQ(state.TiempoCaraA, shape.capacity) << shape.name;
    }
}

}  // namespace
}  // namespace plan
