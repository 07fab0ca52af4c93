// What the card says, read from a plan in the program state.
#include "card/card_content.h"

#include <gtest/gtest.h>

#include "card_plan_support.h"

namespace {

using cardsupport::knownPlan;
using cardsupport::plannedState;

TEST(CardContentTest, SidesInRecordingOrderWithTotalsAndSilences) {
    const card::CardContent c = card::cardContent(knownPlan(), QStringLiteral("Mi cinta"));

    EXPECT_EQ(c.title, QStringLiteral("Mi cinta"));
    ASSERT_EQ(c.sideA.songs.size(), 3U);
    ASSERT_EQ(c.sideB.songs.size(), 2U);
    EXPECT_EQ(c.sideA.songs[2].cd, 2);
    EXPECT_EQ(c.sideA.songs[2].track, 5);
    EXPECT_EQ(c.sideB.songs[0].title, QStringLiteral("Niña"));
    EXPECT_EQ(c.sideB.songs[0].performer, QStringLiteral("Éter"));
    // 685 s of songs and two silences of 3 s; side B: 336 s and one silence.
    EXPECT_EQ(c.sideA.totalSeconds, 691);
    EXPECT_EQ(c.sideA.freeSeconds, 689);
    EXPECT_EQ(c.sideB.totalSeconds, 339);
    EXPECT_EQ(c.sideB.freeSeconds, 1041);
    EXPECT_EQ(c.tapeSeconds, 2760);
    EXPECT_EQ(card::sideSummary(c.sideA),
              QStringLiteral("Cara A: 3 canciones, total 11 : 31, libre 11 : 29"));
}

// Silences count as the search counts them, in whole frames never shorter than they
// play: 2.5 s is 188 frames, so three songs of 100 s and two silences take 305.01 s and
// leave 594.99 s; 1.25 s is 94 frames, 302.51 s in all.
TEST(CardContentTest, FractionalSilencesCountAsTheSearchCounts) {
    const std::vector<cardsupport::PlannedSong> songs = {
        {1, 1, 100, {}, {}}, {1, 2, 100, {}, {}}, {1, 3, 100, {}, {}}, {1, 4, 100, {}, {}}};
    const card::CardSide twoAndAHalf =
        card::cardContent(plannedState(songs, 3, 900, 2.5), {}).sideA;
    EXPECT_EQ(twoAndAHalf.totalSeconds, 305);
    EXPECT_EQ(twoAndAHalf.freeSeconds, 594);
    const card::CardSide quarter = card::cardContent(plannedState(songs, 3, 900, 1.25), {}).sideA;
    EXPECT_EQ(quarter.totalSeconds, 302);
    EXPECT_EQ(quarter.freeSeconds, 597);
    const card::CardContent none = card::cardContent(plannedState(songs, 4, 900), {});
    EXPECT_EQ(none.sideA.totalSeconds, 400);
    EXPECT_TRUE(none.sideB.songs.empty());
    EXPECT_EQ(none.sideB.totalSeconds, 0);
    EXPECT_EQ(none.sideB.freeSeconds, 900);
    EXPECT_EQ(card::sideSummary(none.sideB),
              QStringLiteral("Cara B: 0 canciones, total 00 : 00, libre 15 : 00"));
}

// Songs of 818 sectors (10.907 s; their lines say 10 s): 22 of them take 239.95 s of a
// 240 s side, and the card says so, not the 220 s of their whole seconds.
TEST(CardContentTest, SideTotalsCountTheSongsRealLengths) {
    std::vector<cardsupport::PlannedSong> songs(26, {1, 1, 10, {}, {}});
    catalogue::ProgramState s = plannedState(songs, 22, 240);
    for (int i = 1; i <= 26; ++i) s.Canciones(i).LongitudMs = 10907;
    const card::CardContent content = card::cardContent(s, {});
    EXPECT_EQ(content.sideA.totalSeconds, 239);
    EXPECT_EQ(content.sideA.freeSeconds, 0);
    EXPECT_EQ(content.sideA.songs.front().seconds, 10);
    EXPECT_EQ(content.sideB.totalSeconds, 43);
    EXPECT_EQ(content.sideB.freeSeconds, 196);
    EXPECT_EQ(card::sideSummary(content.sideA),
              QStringLiteral("Cara A: 22 canciones, total 03 : 59, libre 00 : 00"));
}

TEST(CardContentTest, TitleFromTheAlbumsOfThePlannedDiscs) {
    catalogue::ProgramState s = knownPlan();
    EXPECT_EQ(card::defaultCardTitle(s), QStringLiteral("Canciones de ida · Vuelta"));
    // A repeated album once; a disc no song comes from is not on the card.
    s.discAlbums(2) = QStringLiteral("Vuelta");
    s.NumCds = 4;
    s.discAlbums(4) = QStringLiteral("Ya borrado");
    EXPECT_EQ(card::defaultCardTitle(s), QStringLiteral("Canciones de ida · Vuelta"));
    for (int cd = 1; cd <= 4; ++cd) s.discAlbums(cd) = QStringLiteral("  ");
    EXPECT_EQ(card::defaultCardTitle(s), QStringLiteral("Cinta de casete"));
}

TEST(CardContentTest, TextForms) {
    struct Case {
        card::CardSong song;
        QString key;
        QString title;
    };
    const Case cases[] = {
        {{1, 5, QStringLiteral("Uno"), QStringLiteral("Ana"), 0},
         QStringLiteral("1·05"),
         QStringLiteral("Uno — Ana")},
        {{12, 14, QStringLiteral("Solo título"), {}, 0},
         QStringLiteral("12·14"),
         QStringLiteral("Solo título")},
        {{3, 1, {}, QStringLiteral("Solo intérprete"), 0},
         QStringLiteral("3·01"),
         QStringLiteral("Solo intérprete")},
        {{2, 9, {}, {}, 0}, QStringLiteral("2·09"), QString()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(card::songKey(c.song), c.key);
        EXPECT_EQ(card::songTitle(c.song), c.title) << c.key.toStdString();
    }
    EXPECT_EQ(card::songCount(1), QStringLiteral("1 canción"));
    EXPECT_EQ(card::songCount(30), QStringLiteral("30 canciones"));
    EXPECT_EQ(card::tapeText(2760), QStringLiteral("Cinta de 46 min"));
    EXPECT_EQ(card::tapeText(4530), QStringLiteral("Cinta de 75 : 30"));
}

}  // namespace
