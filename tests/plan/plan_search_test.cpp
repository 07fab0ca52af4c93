// The plan search on hand-worked cases: what each variant accepts, in which order, what
// it leaves in the program state, and how it stops.

#include "plan/plan_search.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "catalogue/sound_length.h"
#include "plan/search_recorder_support.h"
#include "plan/search_state_support.h"

namespace plan {
namespace {

constexpr std::int64_t F = catalogue::CdFramesPerSecond;

// A candidate given in whole seconds.
AcceptedCandidate inSeconds(std::int64_t freeA, std::int64_t freeB, std::int64_t restante,
                            std::vector<std::int16_t> songs) {
    return {freeA * F, freeB * F, restante * F, std::move(songs)};
}

struct SearchExample {
    std::string name;
    std::vector<int> lengths;
    int capacity;
    std::optional<double> silence;  // none: BuscaSinSilencio
    bool hasta;
    double limit;
    std::vector<AcceptedCandidate> accepted;  // frames
    std::int64_t mejor;                       // frames
    bool parar;
};

void PrintTo(const SearchExample& example, std::ostream* out) {
    *out << example.name;
}

class SearchExamples : public ::testing::TestWithParam<SearchExample> {};

TEST_P(SearchExamples, AcceptsTheseCandidatesInThisOrder) {
    const SearchExample& example = GetParam();
    catalogue::ProgramState state = searchState(example.lengths, example.capacity);
    RecordingSearchHooks hooks(state);
    hooks.silence = example.silence.value_or(0.0);
    hooks.hasta = example.hasta;
    hooks.limit = example.limit;
    SearchMemory memory;

    const SearchResult result = example.silence ? BuscaConSilencio(state, hooks, memory)
                                                : BuscaSinSilencio(state, hooks, memory);

    EXPECT_EQ(hooks.candidates(), example.accepted);
    EXPECT_EQ(result.Mejor, example.mejor);
    EXPECT_EQ(state.Parar, example.parar);
    EXPECT_EQ(state.TiempoCaraA, example.capacity);
    const std::vector<std::int16_t> plan =
        example.accepted.empty() ? std::vector<std::int16_t>{} : example.accepted.back().songs;
    ASSERT_EQ(state.NumCaraA, static_cast<std::int16_t>(plan.size()));
    for (std::size_t position = 0; position < plan.size(); ++position) {
        EXPECT_EQ(state.Orden(static_cast<int>(position) + 1), plan[position]);
    }
}

INSTANTIATE_TEST_SUITE_P(
    HandWorked, SearchExamples,
    ::testing::Values(
        SearchExample{"ExactFillStopsTheSearch",
                      {200, 300, 400},
                      500,
                      std::nullopt,
                      false,
                      0,
                      {inSeconds(0, 100, 0, {1, 2})},
                      0,
                      true},
        SearchExample{
            "SilencesLeaveNoSplit", {200, 300, 400}, 500, 10.0, false, 0, {}, NoPlan, false},
        // Side B holds song 3 alone, so no silence counts there.
        SearchExample{"SilenceOnlyBetweenSongsOfOneSide",
                      {200, 300, 400},
                      520,
                      10.0,
                      false,
                      0,
                      {inSeconds(10, 120, 20, {1, 2})},
                      20 * F,
                      false},
        SearchExample{"WithSilenceAcceptsTwice",
                      {240, 180, 200, 215},
                      450,
                      5.0,
                      false,
                      0,
                      {inSeconds(25, 30, 30, {1, 2}), inSeconds(5, 50, 10, {1, 3})},
                      10 * F,
                      false},
        // Parar is set by songs 1, 2; the level's loop still goes on to songs 1, 3.
        SearchExample{"LimitStopsButTheLevelFinishesItsLoop",
                      {240, 180, 200, 215},
                      450,
                      std::nullopt,
                      true,
                      30,
                      {inSeconds(30, 35, 30, {1, 2}), inSeconds(10, 55, 10, {1, 3})},
                      10 * F,
                      true},
        SearchExample{"AllStateIgnoresTheLimitWithoutSilence",
                      {240, 180, 200, 215},
                      450,
                      std::nullopt,
                      false,
                      30,
                      {inSeconds(30, 35, 30, {1, 2}), inSeconds(10, 55, 10, {1, 3})},
                      10 * F,
                      false},
        SearchExample{"AllStateIgnoresTheLimitWithSilence",
                      {240, 180, 200, 215},
                      450,
                      5.0,
                      false,
                      1000,
                      {inSeconds(25, 30, 30, {1, 2}), inSeconds(5, 50, 10, {1, 3})},
                      10 * F,
                      false},
        // Equal lengths: songs 2, 3 are evaluated although a song as long as song 3 was
        // removed just before.
        SearchExample{"EqualLengthsStillEvaluatedOnThree",
                      {100, 150, 150},
                      350,
                      std::nullopt,
                      false,
                      0,
                      {inSeconds(100, 200, 100, {1, 2}), inSeconds(50, 250, 50, {2, 3})},
                      50 * F,
                      false},
        SearchExample{"EqualLengthsStillEvaluatedOnFour",
                      {150, 200, 200},
                      450,
                      std::nullopt,
                      false,
                      0,
                      {inSeconds(100, 250, 100, {1, 2}), inSeconds(50, 300, 50, {2, 3})},
                      50 * F,
                      false},
        // Songs 1, 3, 4 leave more raw time (22 s) than songs 1, 2 (15 s) but less after
        // their two silences (2 s against 5 s): accepted on the free time alone.
        SearchExample{"MoreSongsLessFreeTimeAfterSilences",
                      {300, 185, 100, 78},
                      500,
                      10.0,
                      false,
                      0,
                      {inSeconds(200, 117, 200, {1}), inSeconds(5, 312, 15, {1, 2}),
                       inSeconds(2, 315, 22, {1, 3, 4})},
                      22 * F,
                      false},
        // Half a second of silence is 37.5 frames, counted as 38: never shorter than the
        // recording waits.
        SearchExample{"HalfSecondCountsInWholeFrames",
                      {150, 149, 50, 50},
                      300,
                      0.5,
                      false,
                      0,
                      {{11250, 3749, 11250, {1}}, {37, 14962, 75, {1, 2}}},
                      75,
                      false},
        // 2.5 s of silence, 188 frames: songs 1, 2 and their silence leave 187 frames of
        // side A; song 3 fills it.
        SearchExample{"TwoAndAHalfSecondsCountInWholeFrames",
                      {100, 95, 200},
                      200,
                      2.5,
                      false,
                      0,
                      {{187, 0, 375, {1, 2}}, {0, 187, 0, {3}}},
                      0,
                      true}),
    [](const ::testing::TestParamInfo<SearchExample>& info) { return info.param.name; });

class SearchStops : public ::testing::TestWithParam<bool> {
  protected:
    SearchResult search(catalogue::ProgramState& state, RecordingSearchHooks& hooks,
                        SearchMemory& memory) const {
        return GetParam() ? BuscaConSilencio(state, hooks, memory)
                          : BuscaSinSilencio(state, hooks, memory);
    }
};

TEST_P(SearchStops, StopBeforeAnyAcceptanceLeavesNoPlan) {
    catalogue::ProgramState state = searchState({200, 300, 400}, 520);
    state.NumCaraA = 2;
    state.Parar = true;
    RecordingSearchHooks hooks(state);
    hooks.silence = 10.0;
    SearchMemory memory;

    const SearchResult result = search(state, hooks, memory);

    EXPECT_EQ(result.Mejor, NoPlan);
    EXPECT_TRUE(state.Parar);
    EXPECT_TRUE(hooks.candidates().empty());
    EXPECT_EQ(state.NumCaraA, 2);
    EXPECT_EQ(state.TiempoCaraA, 520);
}

// The step counter is not reset by a run: one placement (one evaluated candidate without
// silence) after 4999 (9999) earlier ones brings the refresh.
TEST_P(SearchStops, ProgressRefreshCountsAcrossRuns) {
    catalogue::ProgramState state = searchState({200, 300, 400}, 520);
    RecordingSearchHooks hooks(state);
    hooks.silence = 10.0;
    SearchMemory memory;
    memory.PasosConSilencio = 4999;
    memory.PasosSinSilencio = 9999;

    search(state, hooks, memory);

    EXPECT_EQ(hooks.refreshes(), 1);
    EXPECT_LT(GetParam() ? memory.PasosConSilencio : memory.PasosSinSilencio, 10);
}

INSTANTIATE_TEST_SUITE_P(BothVariants, SearchStops, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "WithSilence" : "WithoutSilence";
                         });

// Terminar during the first refresh: the search goes on with the rest of the first
// level's loop and accepts song 3 alone there.
TEST(SearchWithSilence, StopDuringRefreshStillFinishesTheOpenLoop) {
    catalogue::ProgramState state = searchState({200, 300, 400}, 520);
    RecordingSearchHooks hooks(state);
    hooks.silence = 10.0;
    hooks.stopAtRefresh = 1;
    SearchMemory memory;
    memory.PasosConSilencio = 4999;

    const SearchResult result = BuscaConSilencio(state, hooks, memory);

    EXPECT_EQ(hooks.candidates(), (std::vector<AcceptedCandidate>{inSeconds(120, 10, 120, {3})}));
    EXPECT_EQ(result.Mejor, 120 * F);
    EXPECT_TRUE(state.Parar);
}

TEST(SearchWithSilence, BestFreeTimeOfAnEarlierRunDoesNotCarryOver) {
    catalogue::ProgramState state = searchState({200, 300, 400}, 520);
    RecordingSearchHooks hooks(state);
    hooks.silence = 10.0;
    SearchMemory memory;
    memory.MejorLibreA = 0;

    BuscaConSilencio(state, hooks, memory);

    EXPECT_EQ(hooks.candidates(), (std::vector<AcceptedCandidate>{inSeconds(10, 120, 20, {1, 2})}));
    EXPECT_EQ(memory.MejorLibreA, 10 * F);
}

// The largest total of a set of weights no greater than high and no less than low;
// -1 when there is none. Plain dynamic programming, to check the search's optimum on
// lists far too long for the reference search.
int largestSubsetSum(const std::vector<int>& weights, int low, int high) {
    std::vector<char> reachable(static_cast<std::size_t>(high) + 1, 0);
    reachable[0] = 1;
    for (const int weight : weights) {
        for (int sum = high; sum >= weight; --sum) {
            reachable[static_cast<std::size_t>(sum)] |=
                reachable[static_cast<std::size_t>(sum - weight)];
        }
    }
    for (int sum = high; sum >= std::max(low, 1); --sum) {
        if (reachable[static_cast<std::size_t>(sum)] != 0) {
            return sum;
        }
    }
    return -1;
}

struct LongList {
    std::string name;
    int songs;
    int shortest;
    int longest;
    int step;  // lengths are multiples of it
    int capacity;
    int silence;  // whole seconds; 0: BuscaSinSilencio
};

void PrintTo(const LongList& list, std::ostream* out) {
    *out << list.name;
}

class LongLists : public ::testing::TestWithParam<LongList> {};

// With "&Todas", the last candidate accepted is the best split there is: for whole
// seconds of silence side A's free time is capacity + G minus the largest total of
// (length + G) that fits, with side B's silences and songs no more than its capacity.
TEST_P(LongLists, LastAcceptedIsTheBestSplit) {
    const LongList& list = GetParam();
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> units(list.shortest / list.step, list.longest / list.step);
    std::vector<int> lengths;
    for (int song = 0; song < list.songs; ++song) {
        lengths.push_back(units(random) * list.step);
    }
    catalogue::ProgramState state = searchState(lengths, list.capacity);
    RecordingSearchHooks hooks(state);
    hooks.silence = list.silence;
    SearchMemory memory;

    const SearchResult result = list.silence > 0 ? BuscaConSilencio(state, hooks, memory)
                                                 : BuscaSinSilencio(state, hooks, memory);

    std::vector<int> weights;
    for (const int length : lengths) {
        weights.push_back(length + list.silence);
    }
    const int g = list.silence;
    const int sideB = 2 * state.TiempoCaraB - state.TiempoTotal - list.capacity;
    const int best = largestSubsetSum(weights, (list.songs - 1) * g - sideB, list.capacity + g);
    ASSERT_GT(best, 0);
    ASSERT_FALSE(hooks.candidates().empty());
    EXPECT_EQ(hooks.candidates().back().freeA, (list.capacity + g - best) * F);
    EXPECT_EQ(state.Parar, best == list.capacity + g);
    EXPECT_EQ(state.TiempoCaraA, list.capacity);
    int placed = 0;
    for (int position = 1; position <= state.NumCaraA; ++position) {
        placed += lengths[static_cast<std::size_t>(state.Orden(position) - 1)];
    }
    EXPECT_EQ(result.Mejor, (list.capacity - placed) * F);
}

INSTANTIATE_TEST_SUITE_P(
    UpToTheTableSize, LongLists,
    ::testing::Values(LongList{"ManyShortSongs", 999, 1, 20, 1, 7200, 0},
                      LongList{"ManyShortSongsWithSilence", 999, 1, 20, 1, 7200, 2},
                      // Multiples of 3 against a capacity that is not: no exact fill, so
                      // the search has to rule out every better split.
                      LongList{"NoExactFill", 999, 3, 12, 3, 7201, 0},
                      LongList{"NoExactFillWithSilence", 600, 3, 18, 3, 7201, 3},
                      LongList{"SeventySongs", 70, 60, 300, 1, 7200, 0},
                      LongList{"EqualLongSongs", 60, 180, 180, 1, 5700, 4}),
    [](const ::testing::TestParamInfo<LongList>& info) { return info.param.name; });

}  // namespace
}  // namespace plan
