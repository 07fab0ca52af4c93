// What each side sends, as the recording plays the plan: the songs in Orden, the silence
// only between songs of one side, and each song's gain by its index in the song table.
// No window is needed; it is in this suite because the folder's helpers drive one.
#include <gtest/gtest.h>

#include "recording/side_program.h"

namespace {

TEST(SideProgram, SilenceOnlyBetweenSongsOfOneSide) {
    struct Case {
        const char* name;
        std::optional<catalogue::PlanInputs> inputs;
        std::vector<std::int32_t> silences;  // by plan position
    };
    catalogue::PlanInputs parada;
    parada.silence = true;
    parada.silenceSeconds = 2.5;
    catalogue::PlanInputs ninguno = parada;
    ninguno.silence = false;
    const Case cases[] = {
        {"parada", parada, {0, 2500, 2500, 0, 2500}},
        {"ninguno", ninguno, {0, 0, 0, 0, 0}},
        {"no plan inputs", std::nullopt, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        catalogue::ProgramState state;
        state.NumCanciones = 5;
        state.NumCds = 2;
        const std::int16_t order[] = {4, 2, 5, 1, 3};
        for (int i = 1; i <= 5; ++i) {
            catalogue::Cancion& song = state.Canciones(i);
            song.NumCd = static_cast<std::int16_t>(i % 2 + 1);
            song.Pista = static_cast<std::int16_t>(i);
            song.PosicionMs = 1000 * i;
            song.LongitudMs = 300 + i;
            song.title = QStringLiteral("T%1").arg(i);
            state.Orden(i) = order[i - 1];
        }
        state.NumCaraA = 3;
        state.planInputs = c.inputs;
        const recording::SideProgram program =
            recording::sideProgram(state, [](int song) { return -0.5 * song; });
        ASSERT_EQ(program.sideA.size(), 3U);
        ASSERT_EQ(program.sideB.size(), 2U);
        std::vector<const recording::SideSong*> all;
        for (const auto& s : program.sideA) all.push_back(&s);
        for (const auto& s : program.sideB) all.push_back(&s);
        for (std::size_t k = 0; k < all.size(); ++k) {
            const recording::SideSong& s = *all[k];
            const int index = order[k];
            EXPECT_EQ(s.position, int(k) + 1);
            EXPECT_EQ(s.song, index);
            EXPECT_EQ(s.cd, index % 2 + 1);
            EXPECT_EQ(s.track, index);
            EXPECT_EQ(s.fromMs, 1000 * index);
            EXPECT_EQ(s.toMs, 1000 * index + 300 + index);
            EXPECT_EQ(s.silenceBeforeMs, c.silences[k]) << "position " << k + 1;
            EXPECT_EQ(recording::silenceBeforeMs(state, int(k) + 1), c.silences[k]);
            EXPECT_EQ(s.gainDb, -0.5 * index);
            EXPECT_EQ(s.title, QStringLiteral("T%1").arg(index));
        }
    }
}

}  // namespace
