// The song list as the user builds it: imports, the tape choice and summary, deletes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "catalogue/song_deletion.h"
#include "catalogue/tape_totals.h"
#include "support/main_window_harness.h"
#include "windows/plan_grid.h"

namespace {

using doubles::FakeDisc;
using support::MainWindowHarness;

// Reads the list widget itself, not the program state, so a test compares what the user sees. Rows
// count from 0 while Canciones counts from 1: shown[0] belongs to Canciones(1).
QStringList lines(MainWindowHarness& h) {
    QStringList all;
    auto& lista = h.widget<QListWidget>("Lista");
    for (int i = 0; i < lista.count(); ++i) all << lista.item(i)->text();
    return all;
}

QString caption(MainWindowHarness& h, const char* label) {
    return h.widget<QLabel>(label).text();
}

// Gives the first checked option in the order Option1 to Option4, or "none" when no button is
// checked. The result is a C string, so tests compare it with EXPECT_STREQ; EXPECT_EQ would
// compare pointers.
const char* selectedTape(MainWindowHarness& h) {
    for (const char* name : {"Option1", "Option2", "Option3", "Option4"})
        if (h.widget<QRadioButton>(name).isChecked()) return name;
    return "none";
}

// The parameters are in the opposite order to the vector constructor's, which takes the count
// first. The parentheses matter too: braces would build a list of the two numbers. repeated(200,
// 9) gives nine tracks of 200 seconds.
std::vector<int> repeated(int seconds, int count) {
    return std::vector<int>(count, seconds);
}

// ---- import ----

TEST(Import, ListsEveryTrackInTheLineFormatAndNumbersTheDiscs) {
    MainWindowHarness h;
    // Each triple is minutes, seconds and frames, with 75 frames to a second. The 74s sit just
    // under the next second: 3:25 and 74 frames is almost 206 s, yet must be listed as 03 : 25 and
    // stored as 205.
    FakeDisc first = FakeDisc::fromMsf({{3, 0, 0},
                                        {3, 25, 74},
                                        {4, 25, 10},
                                        {2, 1, 0},
                                        {5, 0, 0},
                                        {3, 3, 3},
                                        {4, 4, 4},
                                        {2, 59, 74},
                                        {6, 0, 1},
                                        {3, 30, 0},
                                        {2, 2, 2},
                                        {7, 0, 0}});
    h.importDisc(first);
    const QStringList shown = lines(h);
    ASSERT_EQ(shown.size(), 12);
    EXPECT_EQ(shown[0], QStringLiteral("CD 1  Canción Nº 01  de  12  --  Tiempo:   03 : 00"));
    EXPECT_EQ(shown[1], QStringLiteral("CD 1  Canción Nº 02  de  12  --  Tiempo:   03 : 25"));
    EXPECT_EQ(shown[11], QStringLiteral("CD 1  Canción Nº 12  de  12  --  Tiempo:   07 : 00"));
    EXPECT_EQ(h.state().NumCanciones, 12);
    EXPECT_EQ(h.state().Canciones(1).Segundos, 180);
    EXPECT_EQ(h.state().Canciones(2).Segundos, 205);  // frames are dropped
    for (int i = 1; i <= 12; ++i) {
        EXPECT_EQ(h.state().Canciones(i).NumCd, 1);
        EXPECT_EQ(h.state().Canciones(i).Pista, i);
        // Position and length keep the disc's milliseconds, although Segundos beside them has lost
        // the fraction. The disc's tracks count from 0, hence the i - 1.
        EXPECT_EQ(h.state().Canciones(i).PosicionMs, first.tracks[i - 1].positionMs);
        EXPECT_EQ(h.state().Canciones(i).LongitudMs, first.tracks[i - 1].lengthMs);
    }
    EXPECT_EQ(h.state().DuracionCd(1), first.fingerprint());
    EXPECT_TRUE(h.cd.ejectEnabled());
    EXPECT_EQ(h.cd.timeFormat(), cdaudio::format::Milliseconds);
    for (const char* name : {"Borrar", "B_todas", "Go", "Recortar"})
        EXPECT_TRUE(h.widget<QPushButton>(name).isEnabled()) << name;

    // The second disc is added after the first twelve songs, so its first line is row 12 and its
    // last song is number 21. Its track numbers and its "de 9" start afresh.
    h.importDisc(FakeDisc::fromSeconds(repeated(200, 9)));
    EXPECT_EQ(lines(h)[12], QStringLiteral("CD 2  Canción Nº 01  de  9  --  Tiempo:   03 : 20"));
    EXPECT_EQ(h.state().Canciones(21).NumCd, 2);
    EXPECT_EQ(h.state().NumCds, 2);
    EXPECT_EQ(caption(h, "Label5"), QStringLiteral("21"));
}

TEST(Import, NoDiscAddsNothingAndEnablesNothing) {
    MainWindowHarness h;
    // Play is switched on by hand so that finding it off at the end proves that something disabled
    // it. Without this the last check on Play could pass with nothing having happened.
    h.cd.setPlayEnabled(true);
    h.window->subsystems().import->Añadir_Click();
    EXPECT_EQ(h.state().NumCanciones, 0);
    EXPECT_EQ(h.state().NumCds, 0);
    EXPECT_TRUE(lines(h).isEmpty());
    for (const char* name : {"Borrar", "B_todas", "Go", "Recortar"})
        EXPECT_FALSE(h.widget<QPushButton>(name).isEnabled()) << name;
    EXPECT_FALSE(h.cd.playEnabled());  // the summary was recomputed all the same
    EXPECT_EQ(caption(h, "Label5"), QStringLiteral("0"));
}

// Emptying the list has to reset the disc count as well as the songs. Two discs are imported
// first, so a count left standing would make the next one CD 3 and put its fingerprint in another
// entry of DuracionCd.
TEST(Import, AfterEmptyingTheListTheNextDiscIsCdOneAgain) {
    MainWindowHarness h;
    h.importDisc(FakeDisc::fromSeconds({100, 200}));
    h.importDisc(FakeDisc::fromSeconds({300}));
    h.window->subsystems().deletion->B_todas_Click();
    const FakeDisc next = FakeDisc::fromSeconds({150, 150, 150});
    h.importDisc(next);
    EXPECT_EQ(h.state().NumCds, 1);
    EXPECT_EQ(h.state().Canciones(1).NumCd, 1);
    EXPECT_EQ(h.state().DuracionCd(1), next.fingerprint());
    EXPECT_TRUE(lines(h)[0].startsWith(QStringLiteral("CD 1  Canción Nº 01  de  3")));
}

struct Refusal {
    const char* what;
    int songsBefore;  // one-second songs already listed, on as many discs as discsBefore
    int discsBefore;
    std::vector<int> newDisc;
    const char* words;  // part of the message
};

class ImportRefusal : public ::testing::TestWithParam<Refusal> {};

// A disc that would overflow a table, or the total of seconds, is refused whole.
TEST_P(ImportRefusal, RefusesTheWholeDiscAndChangesNothing) {
    const Refusal r = GetParam();
    MainWindowHarness h;
    catalogue::ProgramState& s = h.state();
    // Fills the tables directly, which is quicker than importing hundreds of tracks. The length is
    // picked so that each row meets its own limit: 995 songs of one second add up to little, while
    // 10 songs of 3000 s plus the new 4000 s come to 34000, more than the 32767 a signed 16-bit
    // number holds.
    for (int i = 1; i <= r.songsBefore; ++i) {
        s.Canciones(i) = {
            static_cast<std::int16_t>(r.songsBefore > 900 ? 1 : 3000), 1, 1, 0, 0, {}, {}};
        h.form().Lista->addLine(QStringLiteral("song %1").arg(i));
    }
    // The songs were written without an import, so the counts must be set by hand to agree with
    // them. 12345 is a marker in the last disc's entry: a refused import that wrote there would
    // show.
    s.NumCanciones = static_cast<std::int16_t>(r.songsBefore);
    s.NumCds = static_cast<std::int16_t>(r.discsBefore);
    s.DuracionCd(r.discsBefore) = 12345;
    // Unlike an import with no disc, which recomputes the summary and disables Play, a refusal
    // must leave Play as it was. Enabling it beforehand makes that visible.
    h.cd.setPlayEnabled(true);
    h.importDisc(FakeDisc::fromSeconds(r.newDisc));
    ASSERT_EQ(h.boxes.shown.size(), 1U);
    EXPECT_EQ(h.boxes.shown[0].style, forms::Style::Exclamation);
    EXPECT_EQ(h.boxes.shown[0].title, QStringLiteral("Error"));
    EXPECT_TRUE(h.boxes.shown[0].text.contains(QString::fromUtf8(r.words)))
        << h.boxes.shown[0].text.toStdString();
    EXPECT_EQ(s.NumCanciones, r.songsBefore);
    EXPECT_EQ(s.NumCds, r.discsBefore);
    EXPECT_EQ(s.DuracionCd(r.discsBefore), 12345);
    EXPECT_EQ(lines(h).size(), r.songsBefore);
    EXPECT_TRUE(h.cd.playEnabled());  // a plan, if any, still holds
}

// The limits are 999 songs and 99 discs. 995 + 5 is one song too many, with room for 4; 998 and
// 999 reach the singular and the "already full" wordings. In the "discs" row 99 songs of 3000 s
// are also far too long in total, so it fixes that the disc limit is the one reported. GoogleTest
// needs the names from `what` to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Tables, ImportRefusal,
    ::testing::Values(
        Refusal{"songs",
                995,
                3,
                {60, 60, 60, 60, 60},
                "tiene 5 canciones y en la lista solo caben 4 mas"},
        Refusal{"oneSong", 999, 3, {60}, "tiene 1 cancion y la lista ya esta llena"},
        Refusal{"roomForOne", 998, 3, {60, 60}, "tiene 2 canciones y en la lista solo cabe 1 mas"},
        Refusal{"discs", 99, 99, {60}, "99 Cds"},
        Refusal{"seconds", 10, 2, {3000, 1000}, "tiempo maximo"}),
    [](const auto& info) { return std::string(info.param.what); });

// The accepting side of both limits at once: 998 + 1 songs and 98 + 1 discs land exactly on 999
// and 99. A comparison that is off by one in either check would refuse this disc.
TEST(Import, TheLastSongThatFitsIsAccepted) {
    MainWindowHarness h;
    catalogue::ProgramState& s = h.state();
    for (int i = 1; i <= 998; ++i) s.Canciones(i) = {1, 1, 1, 0, 0, {}, {}};
    s.NumCanciones = 998;
    s.NumCds = 98;
    h.importDisc(FakeDisc::fromSeconds({60}));
    EXPECT_TRUE(h.boxes.shown.empty());
    EXPECT_EQ(s.NumCanciones, 999);
    EXPECT_EQ(s.NumCds, 99);
}

// ---- tape length and summary ----

struct TapeCase {
    const char* what;
    std::vector<int> songs;
    const char* tape;
    // Seconds on one side, half the tape: 46 minutes are 2760 s, so 1380 a side.
    std::int16_t side;
};

class TapeChoice : public ::testing::TestWithParam<TapeCase> {};

TEST_P(TapeChoice, TheShortestStandardTapeThatHoldsTheSongsIsChosen) {
    const TapeCase c = GetParam();
    MainWindowHarness h;
    h.importDisc(FakeDisc::fromSeconds(c.songs));
    EXPECT_STREQ(selectedTape(h), c.tape);
    EXPECT_EQ(h.state().TiempoCaraA, c.side);
    EXPECT_EQ(h.state().TiempoCaraB, c.side);
    EXPECT_TRUE(h.boxes.shown.empty());
}

// A tape filled to the last second still counts as holding the songs: 2000 + 760 = 2760 s is
// exactly 46 minutes, and one second more moves to the 60-minute tape. Only the total decides,
// since the 2000 s song alone is longer than a 1380 s side.
INSTANTIATE_TEST_SUITE_P(Totals, TapeChoice,
                         ::testing::Values(TapeCase{"exactly46", {2000, 760}, "Option1", 1380},
                                           TapeCase{"over46", {2000, 761}, "Option2", 1800},
                                           TapeCase{"exactly90", {3000, 2400}, "Option3", 2700},
                                           TapeCase{"short", {100}, "Option1", 1380}),
                         [](const auto& info) { return std::string(info.param.what); });

// Two tracks of 33:20 and 12:40 and 40 frames: 2760 s by their whole seconds, 2760.53 s of
// sound. They do not fit a 46-minute tape; the 60-minute one keeps 839 s free, not 840.
TEST(Tape, TheSongsFitByHowLongTheySound) {
    MainWindowHarness h;
    h.importDisc(FakeDisc::fromMsf({{33, 20, 0}, {12, 40, 40}}));
    // The stored total adds whole seconds, 2000 + 760, and by itself would fit the 46-minute tape
    // exactly. The choice must therefore come from the milliseconds, not from this field.
    EXPECT_EQ(h.state().TiempoTotal, 2760);
    EXPECT_STREQ(selectedTape(h), "Option2");
    // 3600 - 2760.53 leaves 839.47 s, cut to 839, which is 13 : 59. Side A counts as filled before
    // side B, so all the free time is on B.
    EXPECT_EQ(caption(h, "Label9"), QStringLiteral("A: 00 : 00  B: 13 : 59"));
    EXPECT_TRUE(h.boxes.shown.empty());
}

// The import picks 60 minutes for 3000 s and the user's click on 90 overrides it. A delete chooses
// again from the songs left, so the user's choice doesn't outlive it.
TEST(Tape, AUsersChoiceStaysWhileTheSongsFitAndADeleteSwitchesBack) {
    MainWindowHarness h;
    h.importDisc(FakeDisc::fromSeconds({1000, 1000, 1000}));
    EXPECT_STREQ(selectedTape(h), "Option2");
    h.widget<QRadioButton>("Option3").click();
    EXPECT_STREQ(selectedTape(h), "Option3");
    EXPECT_EQ(h.state().TiempoCaraA, 2700);
    // Leaves 2000 seconds: a 46-minute tape holds them.
    h.widget<QListWidget>("Lista").setCurrentRow(0);
    h.window->subsystems().deletion->Borrar_Click();
    EXPECT_STREQ(selectedTape(h), "Option1");
    EXPECT_EQ(h.state().TiempoCaraA, 1380);
}

TEST(Tape, OtrosStaysWhileItsLengthHoldsTheSongs) {
    MainWindowHarness h;
    h.widget<QRadioButton>("Option4").click();
    EXPECT_TRUE(h.widget<QLineEdit>("Minutos").isEnabled());
    h.widget<QLineEdit>("Minutos").setText(QStringLiteral("100"));
    // Setting the text doesn't leave the box, so the handler that takes the typed length is called
    // directly. 100 minutes give 50 a side, 3000 s.
    h.window->subsystems().totals->Minutos_LostFocus();
    EXPECT_EQ(h.state().TiempoCaraA, 3000);
    h.importDisc(FakeDisc::fromSeconds({3000, 3000}));  // 6000 s: only the 100 minutes hold them
    EXPECT_STREQ(selectedTape(h), "Option4");
    EXPECT_EQ(h.widget<QLineEdit>("Minutos").text(), QStringLiteral("100"));
    EXPECT_TRUE(h.boxes.shown.empty());

    // A fresh window with the same typed length but fewer songs. 3000 s would fit the 100 minutes
    // too, yet the 60-minute tape takes over, and Minutos is emptied and disabled with it. In the
    // first half 6000 s was beyond the 5400 s of the longest standard tape, so the typed length
    // stayed.
    MainWindowHarness g;
    g.widget<QRadioButton>("Option4").click();
    g.widget<QLineEdit>("Minutos").setText(QStringLiteral("100"));
    g.window->subsystems().totals->Minutos_LostFocus();
    g.importDisc(FakeDisc::fromSeconds({1500, 1500}));  // 3000 s: a 60-minute tape
    EXPECT_STREQ(selectedTape(g), "Option2");
    EXPECT_TRUE(g.widget<QLineEdit>("Minutos").text().isEmpty());
    EXPECT_FALSE(g.widget<QLineEdit>("Minutos").isEnabled());
}

TEST(Tape, SongsLongerThanNinetyMinutesAskForTheTapeLength) {
    MainWindowHarness h;
    h.show();
    h.widget<QRadioButton>("Option3").click();
    // 2701 + 2700 = 5401 s, one second beyond the 90-minute tape just chosen. No typed length
    // exists to fall back on, so the program has to ask for one and put the focus in Minutos.
    h.importDisc(FakeDisc::fromSeconds({2701, 2700}));
    MainWindowHarness::settle();
    ASSERT_EQ(h.boxes.texts(), QStringList{QStringLiteral("Introduce el tiempo de la cinta.")});
    EXPECT_EQ(h.boxes.shown[0].style, forms::Style::Exclamation);
    EXPECT_EQ(h.boxes.shown[0].title, QStringLiteral("Error"));
    EXPECT_STREQ(selectedTape(h), "Option4");
    EXPECT_TRUE(h.widget<QLineEdit>("Minutos").isEnabled());
    EXPECT_TRUE(h.widget<QLineEdit>("Minutos").hasFocus())
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                        : "none");
    // One second more than the whole tape: side B shows it as a negative time.
    EXPECT_EQ(h.widget<QLabel>("Label9").text(), QStringLiteral("A: 00 : 00  B: 00 : -01"));
}

TEST(Tape, MinutosIsValidatedWhenLeft) {
    // 0 and 241 lie just outside the accepted 1 to 240; the others are empty, negative or not a
    // number. Each value gets its own window, so exactly one message is expected and none is left
    // over from the value before.
    for (const char* bad : {"0", "", "241", "-5", "abc"}) {
        SCOPED_TRACE(bad);
        MainWindowHarness h;
        h.show();
        h.widget<QRadioButton>("Option4").click();
        auto& minutos = h.widget<QLineEdit>("Minutos");
        minutos.setFocus();
        minutos.setText(QString::fromUtf8(bad));
        // Moves the focus for real instead of calling the handler, because the test is also about
        // the focus coming back to Minutos, and about that return not raising a second message.
        h.widget<QPushButton>("Salir").setFocus();  // leaving the box
        MainWindowHarness::settle();
        EXPECT_EQ(h.boxes.texts(),
                  QStringList{QStringLiteral("Tiempo incorrecto, Min 1 - Max 240, Minutos")});
        EXPECT_TRUE(minutos.hasFocus());
        EXPECT_EQ(h.state().TiempoCaraA, 0);  // nothing recomputed
    }
    MainWindowHarness h;
    h.widget<QRadioButton>("Option4").click();
    // The lowest accepted length: one minute is 30 s a side. The 1.5 further down shows that
    // fractions count, 90 s in all and 45 a side.
    h.widget<QLineEdit>("Minutos").setText(QStringLiteral("1"));
    h.window->subsystems().totals->Minutos_LostFocus();
    EXPECT_TRUE(h.boxes.shown.empty());
    EXPECT_EQ(h.state().TiempoCaraA, 30);
    h.widget<QLineEdit>("Minutos").setText(QStringLiteral("1.5"));
    h.window->subsystems().totals->Minutos_LostFocus();
    EXPECT_EQ(h.state().TiempoCaraA, 45);
}

TEST(Tape, FocusOnTheFirstOptionClearsMinutosWithoutRecomputing) {
    MainWindowHarness h;
    h.show();
    h.widget<QRadioButton>("Option4").click();
    h.widget<QLineEdit>("Minutos").setText(QStringLiteral("90"));
    // Focus alone doesn't check a radio button. Minutos is cleared and disabled as soon as the
    // focus arrives, while Option4 remains the selected tape until a click changes it.
    h.widget<QRadioButton>("Option1").setFocus(Qt::TabFocusReason);
    MainWindowHarness::settle();
    EXPECT_FALSE(h.widget<QLineEdit>("Minutos").isEnabled());
    EXPECT_TRUE(h.widget<QLineEdit>("Minutos").text().isEmpty());
    EXPECT_STREQ(selectedTape(h), "Option4");
}

// A null label is one the case doesn't check. Label2 is the total, padded with spaces in front;
// Label9 is the free time on each side.
struct SummaryCase {
    std::vector<int> songs;
    const char* tape;
    const char* label2;
    const char* label9;
};

TEST(Summary, LabelsShowTheTotalAndTheFreeTapePerSide) {
    // Free time comes off side A first and only the rest off side B. 1000 s on 1800 s sides leaves
    // 800 s, 13 : 20, on A; 1250 + 1250 = 2500 s fills A and leaves 1100 s, 18 : 20, on B. 1800 s
    // fills A exactly and leaves B whole. A total of 100 minutes has one digit more and less
    // padding.
    const SummaryCase cases[] = {
        {{3000, 2999}, "Option4", "            99 : 59", nullptr},
        {{3000, 3000}, "Option4", "          100 : 00", nullptr},
        {{1000}, "Option2", nullptr, "A: 13 : 20  B: 30 : 00"},
        {{1800}, "Option2", nullptr, "A: 00 : 00  B: 30 : 00"},
        {{1250, 1250}, "Option2", nullptr, "A: 00 : 00  B: 18 : 20"},
        {{}, "Option3", "            00 : 00", "A: 45 : 00  B: 45 : 00"},
    };
    for (const SummaryCase& c : cases) {
        MainWindowHarness h;
        if (!c.songs.empty()) h.importDisc(FakeDisc::fromSeconds(c.songs));
        // Clicked after the import, which makes its own choice: 1000 s would select the 46-minute
        // tape, and the expected times are for 60. The click has to refresh the labels by itself.
        h.widget<QRadioButton>(c.tape).click();
        if (QString::fromUtf8(c.tape) == QStringLiteral("Option4")) {
            h.widget<QLineEdit>("Minutos").setText(QStringLiteral("200"));
            h.window->subsystems().totals->Minutos_LostFocus();
        }
        if (c.label2) {
            EXPECT_EQ(caption(h, "Label2"), QString::fromUtf8(c.label2));
        }
        if (c.label9) {
            EXPECT_EQ(caption(h, "Label9"), QString::fromUtf8(c.label9));
        }
        EXPECT_EQ(caption(h, "Label5"), QString::number(c.songs.size()));
    }
}

// ---- deletes ----

TEST(Delete, RemovesTheSelectedSongsAndKeepsTheOrder) {
    MainWindowHarness h;
    h.importDisc(FakeDisc::fromSeconds({61, 62, 63, 64, 65}));
    auto& lista = h.widget<QListWidget>("Lista");
    // setCurrentRow selects its row, and setSelected adds a second one to it, so one click on
    // Borrar must remove songs 2 and 3 together. The lengths 61 to 65 all differ, so they tell
    // which songs remain.
    lista.setCurrentRow(1);
    lista.item(2)->setSelected(true);
    // The plan's grid is shown first; otherwise its being hidden after the delete would prove
    // nothing.
    h.window->grid().setVisible(true);
    h.widget<QPushButton>("Borrar").click();
    EXPECT_EQ(h.state().NumCanciones, 3);
    EXPECT_EQ(h.state().Canciones(1).Segundos, 61);
    EXPECT_EQ(h.state().Canciones(2).Segundos, 64);
    EXPECT_EQ(h.state().Canciones(3).Segundos, 65);
    // The remaining lines keep their text: track numbers 01, 04, 05 and "de 5" describe the disc,
    // not the songs left in the list.
    EXPECT_EQ(lines(h), (QStringList{"CD 1  Canción Nº 01  de  5  --  Tiempo:   01 : 01",
                                     "CD 1  Canción Nº 04  de  5  --  Tiempo:   01 : 04",
                                     "CD 1  Canción Nº 05  de  5  --  Tiempo:   01 : 05"}));
    EXPECT_TRUE(h.window->grid().isHidden());
    EXPECT_EQ(caption(h, "Label5"), QStringLiteral("3"));
}

TEST(Delete, DeletingEverySongEmptiesTheList) {
    MainWindowHarness h;
    h.importDisc(FakeDisc::fromSeconds({1500, 1500}));
    // Everything that emptying must undo is set first: a tape other than Option1 and the three
    // playback buttons enabled. The labels end up blank, not at zero as after an import that finds
    // no disc.
    h.widget<QRadioButton>("Option3").click();
    h.cd.setPlayEnabled(true);
    h.cd.setPauseEnabled(true);
    h.cd.setStopEnabled(true);
    auto& lista = h.widget<QListWidget>("Lista");
    lista.setCurrentRow(0);
    lista.selectAll();
    h.widget<QPushButton>("Borrar").click();
    EXPECT_EQ(h.state().NumCanciones, 0);
    EXPECT_EQ(h.state().NumCds, 0);
    for (const char* label : {"Label2", "Label5", "Label9"})
        EXPECT_TRUE(caption(h, label).isEmpty());
    for (const char* name : {"Borrar", "B_todas", "Go", "Recortar"})
        EXPECT_FALSE(h.widget<QPushButton>(name).isEnabled()) << name;
    EXPECT_FALSE(h.cd.playEnabled());
    EXPECT_FALSE(h.cd.pauseEnabled());
    EXPECT_FALSE(h.cd.stopEnabled());
    EXPECT_TRUE(h.window->grid().isHidden());
    EXPECT_STREQ(selectedTape(h), "Option1");
}

// Rows 2 and 3 are the whole of CD 2. CD 3 keeps its number and the next disc becomes 4, because
// the count of discs doesn't go down while songs remain. Only emptying the list starts again at 1.
TEST(Delete, CdNumbersStayAfterAWholeCdIsDeleted) {
    MainWindowHarness h;
    h.importDisc(FakeDisc::fromSeconds({100, 100}));
    h.importDisc(FakeDisc::fromSeconds({200, 200}));
    h.importDisc(FakeDisc::fromSeconds({300}));
    auto& lista = h.widget<QListWidget>("Lista");
    lista.setCurrentRow(2);
    lista.item(3)->setSelected(true);
    h.widget<QPushButton>("Borrar").click();
    ASSERT_EQ(h.state().NumCanciones, 3);
    EXPECT_EQ(h.state().Canciones(2).NumCd, 1);
    EXPECT_EQ(h.state().Canciones(3).NumCd, 3);
    h.importDisc(FakeDisc::fromSeconds({400}));
    EXPECT_EQ(h.state().Canciones(4).NumCd, 4);
}

TEST(Delete, TheDeleteKeyWorksOnlyWhileBorrarIsEnabled) {
    MainWindowHarness h;
    h.show();
    auto& lista = h.widget<QListWidget>("Lista");
    // This row goes into the widget alone, with no song behind it, so Borrar stays disabled while
    // there is a current row that the key could act on.
    lista.addItem(QStringLiteral("not a song"));
    lista.setCurrentRow(0);
    lista.setFocus();
    QTest::keyClick(&lista, Qt::Key_Delete);  // Borrar disabled: nothing happens
    EXPECT_EQ(lista.count(), 1);
    // The false row must go before the import, or each song's row would be one place off from its
    // song.
    lista.clear();

    h.importDisc(FakeDisc::fromSeconds({100, 200}));
    lista.setCurrentRow(0);
    QTest::keyClick(&lista, Qt::Key_A);
    QTest::keyClick(&lista, Qt::Key_Backspace);
    EXPECT_EQ(h.state().NumCanciones, 2);
    // Chosen again because a letter key may move the current row through Qt's search by typing.
    // Delete must act on the first song, leaving the 200 s one.
    lista.setCurrentRow(0);
    QTest::keyClick(&lista, Qt::Key_Delete);
    EXPECT_EQ(h.state().NumCanciones, 1);
    EXPECT_EQ(h.state().Canciones(1).Segundos, 200);
}

// "." is 46 as a character, the Delete key's code: neither it nor the keypad's "."
// may delete.
TEST(Delete, OnlyTheDeleteKeyDeletes) {
    MainWindowHarness h;
    h.show();
    h.importDisc(FakeDisc::fromSeconds({100, 200}));
    auto& lista = h.widget<QListWidget>("Lista");
    lista.setFocus();
    lista.setCurrentRow(0);
    // Three ways for a period to reach the list: as a key, as a keypad key and as a character. The
    // Delete that follows shows that the list had the focus and a selected row all along, so the
    // periods were really ignored.
    QTest::keyClick(&lista, Qt::Key_Period);
    QTest::keyClick(&lista, Qt::Key_Period, Qt::KeypadModifier);
    QTest::keyClick(&lista, '.');
    EXPECT_EQ(h.state().NumCanciones, 2);
    QTest::keyClick(&lista, Qt::Key_Delete);
    EXPECT_EQ(h.state().NumCanciones, 1);
}

// A current line with nothing selected deletes nothing; neither does it pick the tape
// again, disable Play or hide a plan.
TEST(Delete, NothingSelectedChangesNothing) {
    MainWindowHarness h;
    h.show();
    h.importDisc(FakeDisc::fromSeconds({100, 200}));
    // 300 s would get the 46-minute tape, so choosing 90 minutes makes a tape picked again show
    // up. Go then enables Play and shows the plan; both are asserted, since the checks at the end
    // depend on them.
    h.widget<QRadioButton>("Option3").click();
    h.widget<QPushButton>("Go").click();
    ASSERT_TRUE(h.cd.playEnabled());
    ASSERT_TRUE(h.window->grid().isVisible());
    auto& lista = h.widget<QListWidget>("Lista");
    lista.setCurrentRow(1);
    // Clearing the selection leaves the current line in place, as listIndex confirms. That is the
    // case in question: a delete that looked only at the current line would remove song 2.
    lista.clearSelection();
    ASSERT_EQ(h.form().Lista->listIndex(), 1);
    h.widget<QPushButton>("Borrar").click();
    lista.setFocus();
    QTest::keyClick(&lista, Qt::Key_Delete);
    EXPECT_EQ(h.state().NumCanciones, 2);
    EXPECT_STREQ(selectedTape(h), "Option3");
    EXPECT_TRUE(h.cd.playEnabled());
    EXPECT_TRUE(h.window->grid().isVisible());
}

// Songs longer than the longest tape: said once, with how much is too much, and the
// focus is never held in Minutos, so the buttons work at the first click.
TEST(TapeChoice, SongsLongerThanAnyTapeAreToldOnceAndTheFocusStaysFree) {
    MainWindowHarness h;
    h.show();
    // Five songs of 3000 s are 15000 s, 250 minutes, ten more than the longest tape accepted. That
    // is the excess the message states.
    h.importDisc(FakeDisc::fromSeconds({3000, 3000, 3000, 3000, 3000}));  // 250 minutes
    ASSERT_EQ(h.boxes.shown.size(), 1U);
    EXPECT_EQ(h.boxes.shown[0].text,
              QStringLiteral("Las canciones no caben en ninguna cinta: duran 250 : 00 y la "
                             "cinta mas larga, de 240 minutos, tiene 240 : 00. Sobran 10 : 00; "
                             "borra o recorta canciones."));
    EXPECT_EQ(h.boxes.shown[0].style, forms::Style::Exclamation);
    MainWindowHarness::settle();
    EXPECT_NE(QApplication::focusWidget(), &h.widget<QLineEdit>("Minutos"));

    // Another tape, then "&Otros" with the longest length: no second telling, no focus
    // taken back.
    h.widget<QRadioButton>("Option1").click();
    MainWindowHarness::settle();
    EXPECT_EQ(h.boxes.shown.size(), 1U);
    h.widget<QRadioButton>("Option4").click();
    auto& minutos = h.widget<QLineEdit>("Minutos");
    minutos.setFocus();
    // 240 is a valid length, so leaving the box raises no range message, though it still doesn't
    // hold 250 minutes. Moving to the list must neither repeat the warning nor pull the focus
    // back.
    QTest::keyClicks(&minutos, QStringLiteral("240"));
    auto& lista = h.widget<QListWidget>("Lista");
    lista.setFocus();
    MainWindowHarness::settle();
    EXPECT_EQ(h.boxes.shown.size(), 1U);
    EXPECT_EQ(QApplication::focusWidget(), &lista);

    // Deleting a song works at the first click.
    lista.setCurrentRow(0);
    // A real mouse click, so a focus change that swallowed the first press would leave five songs.
    // Four songs are 12000 s, 200 minutes, and fit the typed tape.
    QTest::mouseClick(&h.widget<QPushButton>("Borrar"), Qt::LeftButton);
    MainWindowHarness::settle();
    EXPECT_EQ(h.state().NumCanciones, 4);
    EXPECT_EQ(h.boxes.shown.size(), 1U);  // 200 minutes fit the 240 of "&Otros"
    QTest::mouseClick(&h.widget<QPushButton>("B_todas"), Qt::LeftButton);
    EXPECT_EQ(h.state().NumCanciones, 0);
}

// Two discs in the list, one after the other, each song's line with its disc, its number of
// the disc's count and its time; kept as a picture for the documentation too.
TEST(Catalogue, TwoDiscsListEverySongInTheirOrder) {
    MainWindowHarness h;
    h.show();
    // Some tracks end in leftover frames, which the lines must drop: 3:12 and 5 frames is shown as
    // 03 : 12. The second disc is given in plain seconds, so 185 appears as 03 : 05.
    h.importDisc(FakeDisc::fromMsf({{3, 12, 5},
                                    {4, 1, 0},
                                    {2, 55, 40},
                                    {5, 20, 0},
                                    {3, 33, 33},
                                    {4, 44, 0},
                                    {3, 1, 1},
                                    {2, 30, 0},
                                    {6, 2, 0},
                                    {3, 40, 0},
                                    {4, 5, 0},
                                    {3, 10, 0}}));
    h.importDisc(FakeDisc::fromSeconds({185, 240, 199, 301, 222, 250, 175, 260, 210}));
    const QStringList shown = lines(h);
    ASSERT_EQ(shown.size(), 21);
    EXPECT_EQ(shown[0], QStringLiteral("CD 1  Canción Nº 01  de  12  --  Tiempo:   03 : 12"));
    EXPECT_EQ(shown[11], QStringLiteral("CD 1  Canción Nº 12  de  12  --  Tiempo:   03 : 10"));
    EXPECT_EQ(shown[12], QStringLiteral("CD 2  Canción Nº 01  de  9  --  Tiempo:   03 : 05"));
    EXPECT_EQ(shown[20], QStringLiteral("CD 2  Canción Nº 09  de  9  --  Tiempo:   03 : 30"));
    EXPECT_EQ(h.state().NumCanciones, 21);
    // Painted at once, so that the picture has both discs in it.
    h.window->repaint();
    h.screenshot(QStringLiteral("catalogue_two_discs"));
}

}  // namespace
