// A found plan in the grid: side B completed, both sides ordered by disc, the grid's
// layout, and the device positioned on the first planned song.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <tuple>

#include "calculation_run_support.h"
#include "plan/plan_presentation.h"

namespace {

using namespace plansupport;
using support::MainWindowHarness;

QString text(int cd, int track) {
    catalogue::Cancion song;
    song.NumCd = static_cast<std::int16_t>(cd);
    song.Pista = static_cast<std::int16_t>(track);
    return plan::songText(song);
}

class PlanPresentationTest : public ::testing::Test {
  protected:
    // Side A as the search leaves it: its songs in placing order; whatever stands after
    // them in Orden is stale.
    void showPlan(const std::vector<Song>& songs, const std::vector<int>& sideA) {
        putSongs(h, songs, 1800);
        for (int k = 1; k <= s.NumCanciones; ++k) s.Orden(k) = 1;
        s.NumCaraA = static_cast<std::int16_t>(sideA.size());
        for (std::size_t k = 0; k < sideA.size(); ++k)
            s.Orden(static_cast<int>(k) + 1) = static_cast<std::int16_t>(sideA[k]);
        f.Enseña->setVisible(true);
        presentation().MuestraPlan();
    }
    plan::PlanPresentation& presentation() { return *h.window->subsystems().presentation; }
    windows::PlanGrid& grid() { return h.window->grid(); }

    MainWindowHarness h;
    catalogue::ProgramState& s = h.state();
    forms::MainForm& f = h.form();
};

TEST_F(PlanPresentationTest, ASongReadsAsItsDiscAndTrack) {
    EXPECT_EQ(text(1, 5), QStringLiteral("    Cd 1º            05"));
    EXPECT_EQ(text(12, 14), QStringLiteral("    Cd 12º            14"));
}

TEST_F(PlanPresentationTest, EverySongOnSideA) {
    showPlan(disc(1, {200, 300}) + disc(2, {250, 100}), {3, 1, 4, 2});

    EXPECT_EQ(grid().rows(), 5);
    EXPECT_EQ(grid().cols(), 3);
    EXPECT_EQ(grid().cellText(0, 1), QStringLiteral("Cara A"));
    EXPECT_EQ(grid().cellText(0, 2), QStringLiteral("Cara B"));
    EXPECT_EQ(column(h, 0),
              (QStringList{QStringLiteral("        1"), QStringLiteral("        2"),
                           QStringLiteral("        3"), QStringLiteral("        4")}));
    EXPECT_EQ(column(h, 1), (QStringList{text(1, 1), text(1, 2), text(2, 1), text(2, 2)}));
    EXPECT_EQ(column(h, 2), QStringList(4, QString()));
    EXPECT_EQ(orden(s), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(grid().cornerPicture(), QStringLiteral("cassette"));
}

TEST_F(PlanPresentationTest, ColumnsAndRowsTakeTheirSizes) {
    showPlan(disc(1, {200, 300, 400}), {2});
    // 15 twips to the pixel: 400 twips, 800 twips and the cassette picture's 495 twips.
    EXPECT_EQ(grid().columnWidth(0), 27);
    EXPECT_EQ(grid().columnWidth(1), 27);
    EXPECT_EQ(grid().verticalHeader()->width(), 33);
    EXPECT_EQ(grid().rowHeight(0), 53);
    EXPECT_EQ(grid().rowHeight(1), 53);
}

// Side A placed as CDs 2, 1, 2 (songs 5, 3, 1); side B is songs 2, 4, 6, CDs 1, 2, 1.
TEST_F(PlanPresentationTest, SideAByAscendingDiscSideBByDescending) {
    const std::vector<Song> songs = {{2, 1, 100}, {1, 1, 100}, {1, 2, 100},
                                     {2, 2, 100}, {2, 3, 100}, {1, 3, 100}};
    showPlan(songs, {5, 3, 1});

    EXPECT_EQ(orden(s), (std::vector<int>{3, 5, 1, 4, 2, 6}));
    EXPECT_EQ(column(h, 1), (QStringList{text(1, 2), text(2, 3), text(2, 1)}));
    EXPECT_EQ(column(h, 2), (QStringList{text(2, 2), text(1, 1), text(1, 3)}));
}

TEST_F(PlanPresentationTest, TheShorterSideLeavesItsLastCellsEmpty) {
    const std::vector<Song> songs = disc(1, {60, 70, 80, 90, 100, 110, 120, 130});
    showPlan(songs, {1, 2, 3, 4, 5, 6, 7, 8});  // a longer plan first fills every cell
    showPlan(songs, {2, 5, 7});

    EXPECT_EQ(grid().rows(), 6);
    EXPECT_EQ(column(h, 1),
              (QStringList{text(1, 2), text(1, 5), text(1, 7), QString(), QString()}));
    EXPECT_EQ(column(h, 2),
              (QStringList{text(1, 1), text(1, 3), text(1, 4), text(1, 6), text(1, 8)}));
}

TEST_F(PlanPresentationTest, TheSongListAndTableStayAsTheyWere) {
    const std::vector<Song> songs = disc(2, {100, 200}) + disc(1, {300, 400});
    putSongs(h, songs, 1800);
    QStringList lines;
    for (int i = 0; i < f.Lista->listCount(); ++i) lines << f.Lista->line(i);

    showPlan(songs, {4, 1});
    EXPECT_EQ(orden(s), (std::vector<int>{4, 1, 2, 3}));
    for (int i = 0; i < f.Lista->listCount(); ++i) EXPECT_EQ(f.Lista->line(i), lines[i]);
    for (int i = 1; i <= s.NumCanciones; ++i) {
        EXPECT_EQ(s.Canciones(i).NumCd, songs[static_cast<std::size_t>(i) - 1].cd);
        EXPECT_EQ(s.Canciones(i).Pista, songs[static_cast<std::size_t>(i) - 1].track);
    }
}

TEST_F(PlanPresentationTest, PlayIsReadyOnTheFirstPlannedSong) {
    const std::vector<Song> songs = disc(2, {100, 200}) + disc(1, {300, 400});
    putSongs(h, songs, 1800);
    s.Canciones(4).PosicionMs += 1500;  // a trimmed start and length
    s.Canciones(4).LongitudMs -= 2750;
    const catalogue::Cancion trimmed = s.Canciones(4);
    h.cd.setPlayEnabled(false);

    s.NumCaraA = 2;
    s.Orden(1) = 1;
    s.Orden(2) = 4;
    presentation().MuestraPlan();

    EXPECT_EQ(s.Orden(1), 4);
    EXPECT_TRUE(h.cd.playEnabled());
    EXPECT_EQ(s.CancionActual, 1);
    EXPECT_EQ(h.cd.from(), trimmed.PosicionMs);
    EXPECT_EQ(h.cd.to(), trimmed.PosicionMs + trimmed.LongitudMs);
}

TEST_F(PlanPresentationTest, OrdenaPorCdIsStableAndLeavesShortStretches) {
    putSongs(h, {{1, 1, 1}, {3, 1, 1}, {2, 1, 1}, {3, 2, 1}, {1, 2, 1}}, 1800);
    catalogue::TablaOrden order;
    for (int k = 1; k <= 5; ++k) order(k) = static_cast<std::int16_t>(k);

    presentation().OrdenaPorCd(order, 3, 2, true);
    presentation().OrdenaPorCd(order, 4, 4, true);
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(order(k), k);

    presentation().OrdenaPorCd(order, 1, 5, false);
    const std::vector<int> descending = {2, 4, 3, 1, 5};
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(order(k), descending[static_cast<std::size_t>(k) - 1]);
    presentation().OrdenaPorCd(order, 1, 5, true);
    const std::vector<int> ascending = {1, 5, 3, 2, 4};
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(order(k), ascending[static_cast<std::size_t>(k) - 1]);
}

// The running order: by disc as above; as in the list, each side by its songs' lines; by
// hand, from the order shown. Each keeps the sides' songs, and the first planned song is
// positioned anew.
TEST_F(PlanPresentationTest, EachRunningOrderKeepsTheSidesAndOrdersThemItsWay) {
    using catalogue::RunningOrder;
    const std::vector<Song> songs = {{2, 1, 100}, {1, 1, 100}, {1, 2, 100},
                                     {2, 2, 100}, {2, 3, 100}, {1, 3, 100}};
    struct Case {
        RunningOrder order;
        std::vector<int> planned;
        int changes;
    };
    const std::vector<Case> cases = {
        {RunningOrder::PorDisco, {3, 5, 1, 4, 2, 6}, 2},
        {RunningOrder::ComoEnLaLista, {1, 3, 5, 2, 4, 6}, 5},
        {RunningOrder::AMano, {3, 5, 1, 4, 2, 6}, 2},  // a new plan starts by disc
    };
    for (const Case& c : cases) {
        s.runningOrder = c.order;
        showPlan(songs, {5, 3, 1});
        EXPECT_EQ(orden(s), c.planned) << static_cast<int>(c.order);
        EXPECT_EQ(plan::discChanges(s, presentation().orderFor(c.order)), c.changes);
        const catalogue::Cancion& first = s.Canciones(c.planned[0]);
        EXPECT_EQ(h.cd.from(), first.PosicionMs);
        EXPECT_EQ(column(h, 1).size(), 3);
    }

    // Chosen with the plan shown: laid out again, from side A as the search placed it.
    s.runningOrder = RunningOrder::PorDisco;
    showPlan(songs, {5, 3, 1});
    presentation().showOrder(RunningOrder::ComoEnLaLista);
    EXPECT_EQ(orden(s), (std::vector<int>{1, 3, 5, 2, 4, 6}));
    EXPECT_EQ(column(h, 1), (QStringList{text(2, 1), text(1, 2), text(2, 3)}));
    EXPECT_EQ(column(h, 2), (QStringList{text(1, 1), text(2, 2), text(1, 3)}));
    EXPECT_EQ(h.cd.from(), s.Canciones(1).PosicionMs);
    presentation().showOrder(RunningOrder::AMano);
    EXPECT_EQ(orden(s), (std::vector<int>{1, 3, 5, 2, 4, 6}));
    presentation().showOrder(RunningOrder::PorDisco);
    EXPECT_EQ(orden(s), (std::vector<int>{3, 5, 1, 4, 2, 6}));
    EXPECT_EQ(s.runningOrder, RunningOrder::PorDisco);
}

// By hand a song moves within its side, the songs between closing up; moves across a
// side's end, or in another order, change nothing.
TEST_F(PlanPresentationTest, ByHandASongMovesWithinItsSide) {
    using catalogue::RunningOrder;
    const std::vector<Song> songs = disc(1, {60, 70, 80}) + disc(2, {90, 100, 110, 120});
    showPlan(songs, {1, 2, 3});
    EXPECT_FALSE(presentation().moveSong(1, 3, 1));  // by disc
    presentation().showOrder(RunningOrder::AMano);
    ASSERT_EQ(orden(s), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));

    EXPECT_TRUE(presentation().moveSong(1, 3, 1));
    EXPECT_TRUE(presentation().moveSong(2, 1, 4));
    EXPECT_TRUE(presentation().moveSong(2, 3, 2));
    const std::vector<int> moved = {3, 1, 2, 5, 7, 6, 4};
    EXPECT_EQ(orden(s), moved);
    EXPECT_EQ(column(h, 1), (QStringList{text(1, 3), text(1, 1), text(1, 2), QString()}));
    EXPECT_EQ(column(h, 2), (QStringList{text(2, 2), text(2, 4), text(2, 3), text(2, 1)}));
    EXPECT_EQ(h.cd.from(), s.Canciones(3).PosicionMs);
    for (const auto& [side, from, to] : std::vector<std::tuple<int, int, int>>{
             {1, 1, 4}, {1, 0, 1}, {2, 5, 1}, {2, 2, 2}, {3, 1, 2}}) {
        EXPECT_FALSE(presentation().moveSong(side, from, to)) << side << from << to;
    }
    EXPECT_EQ(orden(s), moved);

    // A hand order stays through choosing it again, and is laid out as it stands.
    presentation().showOrder(RunningOrder::AMano);
    EXPECT_EQ(orden(s), moved);
    presentation().showKeptPlan();
    EXPECT_EQ(orden(s), moved);
    EXPECT_EQ(column(h, 2), (QStringList{text(2, 2), text(2, 4), text(2, 3), text(2, 1)}));

    // A plan no longer current is not touched.
    f.Enseña->setVisible(false);
    EXPECT_FALSE(presentation().moveSong(1, 1, 2));
    presentation().showOrder(RunningOrder::PorDisco);
    EXPECT_EQ(orden(s), moved);
    EXPECT_EQ(s.runningOrder, RunningOrder::PorDisco);
}

// Songs of three discs on a 46-minute tape: both sides needed, and the search runs.
std::vector<Song> threeDiscs() {
    return disc(1, {245, 198, 312, 187}) + disc(2, {276, 221, 263}) + disc(3, {305, 190, 254, 233});
}

TEST_F(PlanPresentationTest, CalculatingAgainGivesTheSamePlan) {
    putSongs(h, threeDiscs(), 1380);
    pressGo(h);
    ASSERT_TRUE(f.Enseña->visible());
    const std::vector<int> first = orden(s);
    const QStringList sideA = column(h, 1);
    const QStringList sideB = column(h, 2);
    ASSERT_FALSE(sideB.first().isEmpty());

    pressGo(h);
    EXPECT_EQ(orden(s), first);
    EXPECT_EQ(column(h, 1), sideA);
    EXPECT_EQ(column(h, 2), sideB);
}

TEST_F(PlanPresentationTest, ScreenshotOfAPlanOnBothSides) {
    h.show();
    putSongs(h, threeDiscs(), 1380);
    pressGo(h);
    MainWindowHarness::settle();
    ASSERT_TRUE(f.Enseña->visible());
    EXPECT_FALSE(h.screenshot(QStringLiteral("plan_both_sides")).isEmpty());
}

}  // namespace
