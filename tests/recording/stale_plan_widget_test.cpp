// A plan is recorded only while the songs, the tape and the silence it was calculated
// from still hold. Every way a plan goes stale ends with Play off, the grid hidden, and a
// press of Play that never reaches the device.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <functional>

#include "recording/recording_support.h"
#include "windows/plan_grid.h"

namespace {

using cdaudio::Button;
using doubles::FakeDisc;
using support::MainWindowHarness;

class StalePlan : public ::testing::Test {
  public:
    void SetUp() override {
        h.show();
        h.importDisc(FakeDisc::fromSeconds({100, 200, 150}));
    }
    void click(const char* name) {
        QTest::mouseClick(&h.widget<QPushButton>(name), Qt::LeftButton);
        MainWindowHarness::settle();
    }
    // "&Parada" chosen with the mouse: its focus enables Segundo.
    void chooseParada() {
        QTest::mouseClick(&h.widget<QRadioButton>("Option6"), Qt::LeftButton);
        MainWindowHarness::settle();
    }
    // The seconds of silence, typed and left as the user does.
    void typeSilence(const QString& seconds) {
        auto& segundo = h.widget<QLineEdit>("Segundo");
        segundo.setFocus();
        segundo.selectAll();
        QTest::keyClicks(&segundo, seconds);
        if (seconds.isEmpty()) QTest::keyClick(&segundo, Qt::Key_Backspace);
        h.widget<QListWidget>("Lista").setFocus();
        MainWindowHarness::settle();
    }
    void calculate() {
        click("Go");
        ASSERT_TRUE(h.cd.playEnabled());
        ASSERT_TRUE(h.window->grid().isVisible());
        h.cd.insert(FakeDisc::fromSeconds({100, 200, 150}));
    }
    void trimAndCancel(int line) {
        auto& lista = h.widget<QListWidget>("Lista");
        lista.setCurrentRow(line);
        click("Recortar");
        click("Cancerlar");
    }
    // Play stays off, the grid hidden, and even a forced press starts nothing.
    void expectNoRecording(const char* where) {
        EXPECT_FALSE(h.cd.playEnabled()) << where;
        EXPECT_FALSE(h.window->grid().isVisible()) << where;
        h.cd.setPlayEnabled(true);
        h.cd.press(Button::Play);
        MainWindowHarness::settle();
        EXPECT_TRUE(h.cd.plays.empty()) << where;
        EXPECT_FALSE(h.cd.playing()) << where;
        EXPECT_FALSE(h.cd.playEnabled()) << where;
        EXPECT_FALSE(h.form().Timer1->enabled()) << where;
        EXPECT_TRUE(h.form().Go->enabled()) << where;  // the window was not switched
    }
    MainWindowHarness h;
};

struct Change {
    const char* what;
    std::function<void(StalePlan&, MainWindowHarness&)> apply;
};

class StaleAfter : public StalePlan, public ::testing::WithParamInterface<Change> {};

// A change of the plan's inputs, then a trim cancelled: the old grid and Play stay away.
TEST_P(StaleAfter, ACancelledTrimBringsNothingBack) {
    calculate();
    GetParam().apply(*this, h);
    trimAndCancel(0);
    expectNoRecording(GetParam().what);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, StaleAfter,
    ::testing::Values(
        Change{"delete",
               [](StalePlan& t, MainWindowHarness& h) {
                   h.widget<QListWidget>("Lista").setCurrentRow(1);
                   t.click("Borrar");
               }},
        Change{"trim",
               [](StalePlan& t, MainWindowHarness& h) {
                   h.widget<QListWidget>("Lista").setCurrentRow(2);
                   t.click("Recortar");
                   h.form().Text2->setText(QStringLiteral("5"));
                   h.boxes.answer(forms::Answer::Yes);
                   t.click("Aceptar");
               }},
        Change{"import",
               [](StalePlan&, MainWindowHarness& h) { h.importDisc(FakeDisc::fromSeconds({60})); }},
        Change{"tape",
               [](StalePlan&, MainWindowHarness& h) { h.widget<QRadioButton>("Option3").click(); }},
        Change{"silence choice",
               [](StalePlan&, MainWindowHarness& h) {
                   h.widget<QRadioButton>("Option6").click();
                   MainWindowHarness::settle();
               }},
        Change{"limit",
               [](StalePlan&, MainWindowHarness& h) {
                   QTest::mouseClick(&h.widget<QCheckBox>("Check1"), Qt::LeftButton);
               }}),
    [](const auto& info) {
        std::string name(info.param.what);
        for (char& c : name)
            if (c == ' ') c = '_';
        return name;
    });

// Without a change the cancelled trim gives the plan back, and it records.
TEST_F(StalePlan, ACancelledTrimOfACurrentPlanGivesItBack) {
    calculate();
    trimAndCancel(0);
    EXPECT_TRUE(h.cd.playEnabled());
    EXPECT_TRUE(h.window->grid().isVisible());
    h.cd.press(Button::Play);
    MainWindowHarness::settle();
    ASSERT_EQ(h.cd.plays.size(), 1U);
    EXPECT_TRUE(h.cd.playing());
}

// Play enabled with no complete plan behind it (songs deleted meanwhile): the press is
// cancelled before the device plays.
TEST_F(StalePlan, PlayWithoutACompletePlanNeverReachesTheDevice) {
    calculate();
    h.widget<QListWidget>("Lista").setCurrentRow(0);
    click("Borrar");
    expectNoRecording("songs deleted");
    h.state().NumCaraA = 7;  // a plan that does not fit the song table
    expectNoRecording("plan out of the table");
}

// A new silence typed after the calculation drops the plan: the recording would run
// with a silence the plan did not count.
TEST_F(StalePlan, ANewSilenceTypedAfterTheCalculationDropsThePlan) {
    chooseParada();
    typeSilence(QStringLiteral("5"));
    calculate();
    typeSilence(QStringLiteral("9"));
    expectNoRecording("9 seconds");
}

// An emptied or zero silence is refused, and the plan dropped: a silence of no length
// would never end.
TEST_F(StalePlan, AnEmptiedOrZeroSilenceDropsThePlan) {
    for (const char* typed : {"", "0"}) {
        h.boxes.shown.clear();
        chooseParada();
        typeSilence(QStringLiteral("5"));
        calculate();
        typeSilence(QString::fromLatin1(typed));
        ASSERT_FALSE(h.boxes.shown.empty()) << typed;
        EXPECT_EQ(h.boxes.shown.back().text,
                  QStringLiteral("Tiempo incorrecto, Min 1 - Max 60, Segundos"));
        expectNoRecording(typed);
        typeSilence(QStringLiteral("5"));  // back to the plan's value: still dropped
        expectNoRecording(typed);
    }
}

// The silence between songs is the one the plan was calculated with.
TEST_F(StalePlan, TheRecordingWaitsThePlansSilence) {
    chooseParada();
    typeSilence(QStringLiteral("4"));
    calculate();
    h.cd.press(Button::Play);
    MainWindowHarness::settle();
    ASSERT_EQ(h.cd.plays.size(), 1U);
    h.form().Segundo->setText(QStringLiteral("9"));  // not by the user: Segundo is off
    h.cd.finishPlay();
    MainWindowHarness::settle();
    EXPECT_TRUE(h.form().Timer2->enabled());
    EXPECT_EQ(h.form().Timer2->interval(), 4000);
}

}  // namespace
