// Trimming a song through its frame: the refusals before the frame opens, the preview,
// the refusals and the confirmation of Aceptar, Cancelar, and the window left as found.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "catalogue/plan_inputs.h"
#include "catalogue/tape_totals.h"
#include "trimming/song_trimming.h"
#include "trimming/trimming_support.h"
#include "windows/plan_grid.h"
#include "windows/subsystems.h"

namespace {

using support::addSongs;
using support::MainWindowHarness;
using support::selectOnly;

const QString TrimSign = QString(QChar(0x00A4));

// Every control the control switch touches, by its enabled state.
struct SwitchedStates {
    std::vector<bool> enabled;
    bool operator==(const SwitchedStates&) const = default;
};

std::vector<forms::Control*> switchedControls(forms::MainForm& f) {
    return {f.Go,      f.Borrar,  f.B_todas, f.Añadir,  f.Recortar, f.Option1,
            f.Option2, f.Option3, f.Option4, f.Option5, f.Option6,  f.Check1,
            f.Text1,   f.Minutos, f.Segundo, f.Cd,      f.Lista,    f.Salir};
}

SwitchedStates switchedStates(forms::MainForm& f) {
    SwitchedStates states;
    for (forms::Control* c : switchedControls(f)) states.enabled.push_back(c->enabled());
    return states;
}

class Trimming : public ::testing::Test {
  protected:
    void SetUp() override { h.show(); }

    void click(const char* name) {
        QTest::mouseClick(&h.widget<QPushButton>(name), Qt::LeftButton);
        MainWindowHarness::settle();
    }

    // Opens the frame for one line and types the amount.
    void open(int row, const char* amount = "") {
        selectOnly(h, row);
        click("Recortar");
        ASSERT_TRUE(frameOpen());
        QTest::keyClicks(&h.widget<QLineEdit>("Text2"), QString::fromUtf8(amount));
    }

    // The focus leaves Text2 for another control of the frame.
    void leaveAmount() {
        h.widget<QRadioButton>("Final").setFocus(Qt::TabFocusReason);
        MainWindowHarness::settle();
    }

    // Aceptar, with the confirmation answered.
    void accept(forms::Answer answer = forms::Answer::Yes) {
        h.boxes.answer(answer);
        click("Aceptar");
    }

    void trim(int row, const char* amount) {
        open(row, amount);
        accept();
    }

    bool frameOpen() { return !h.widget<QGroupBox>("Frame5").isHidden(); }
    QString caption(const char* name) { return h.widget<QLabel>(name).text(); }
    QString line(int row) { return h.widget<QListWidget>("Lista").item(row)->text(); }
    const catalogue::Cancion& song(int number) { return h.state().Canciones(number); }

    MainWindowHarness h;
};

// ---- applying a trim ----

struct AcceptCase {
    const char* what;
    std::int16_t seconds;
    const char* amount;
    bool atStart;
    std::int16_t secondsAfter;
    std::int32_t positionShift;  // ms added to the start
    std::int32_t lengthCut;      // ms taken off the length
    const char* timeAfter;       // as the line and the preview show it
};

class AcceptedTrim : public Trimming, public ::testing::WithParamInterface<AcceptCase> {};

TEST_P(AcceptedTrim, ChangesTheRecordTheLineAndTheTotals) {
    const AcceptCase c = GetParam();
    addSongs(h, {{180}, {c.seconds, 0, 50000}, {120}});
    if (c.atStart) h.widget<QRadioButton>("Principio").setChecked(true);
    const std::int16_t totalBefore = h.state().TiempoTotal;

    open(1, c.amount);
    leaveAmount();
    EXPECT_EQ(caption("Label13"), QStringLiteral("T. Despues : ") + QString::fromUtf8(c.timeAfter));
    accept();

    EXPECT_EQ(h.boxes.texts(), QStringList{QStringLiteral("¿ Estas seguro del cambio ?")});
    EXPECT_EQ(h.boxes.shown.back().style, forms::Style::YesNo);
    EXPECT_EQ(h.boxes.shown.back().title, QStringLiteral("Aviso"));
    EXPECT_EQ(song(2).Segundos, c.secondsAfter);
    EXPECT_EQ(song(2).PosicionMs, 50000 + c.positionShift);
    EXPECT_EQ(song(2).LongitudMs, c.seconds * 1000 - c.lengthCut);
    EXPECT_EQ(line(1), QStringLiteral("CD 1  Canción Nº 02  de  3  --  Tiempo:   ") +
                           QString::fromUtf8(c.timeAfter) + QLatin1Char(' ') + TrimSign);
    // The other songs and lines are left alone.
    EXPECT_EQ(song(1).LongitudMs, 180000);
    EXPECT_EQ(song(3).LongitudMs, 120000);
    EXPECT_FALSE(line(0).contains(TrimSign));
    // The totals were recomputed for the shorter song.
    EXPECT_EQ(h.state().TiempoTotal, totalBefore - (c.seconds - c.secondsAfter));
    EXPECT_FALSE(frameOpen());
    EXPECT_FALSE(h.cd.playEnabled());
    EXPECT_TRUE(h.widget<QPushButton>("Recortar").isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Cases, AcceptedTrim,
                         ::testing::Values(
                             // 9.9 off ten seconds: 0.1 s rounds to 0, and 9900 ms go.
                             AcceptCase{"AlmostAll", 10, "9.9", false, 0, 0, 9900, "00 : 00"},
                             // Halves round to the even neighbour: 197.5 -> 198, 196.5 -> 196.
                             AcceptCase{"HalfUp", 200, "2.5", false, 198, 0, 2500, "03 : 18"},
                             AcceptCase{"HalfDown", 200, "3.5", false, 196, 0, 3500, "03 : 16"},
                             AcceptCase{"AtTheStart", 200, "5", true, 195, 5000, 5000, "03 : 15"},
                             AcceptCase{"AtTheEnd", 200, "5", false, 195, 0, 5000, "03 : 15"}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(Trimming, TrimsAddUpAndTheLineKeepsOneSign) {
    addSongs(h, {{200}, {245}});
    trim(1, "2.5");  // 242.5 -> 242
    trim(1, "3.5");  // 238.5 -> 238
    EXPECT_EQ(song(2).Segundos, 238);
    EXPECT_EQ(song(2).LongitudMs, 245000 - 6000);
    const QString shown = line(1);
    EXPECT_EQ(shown.count(TrimSign), 1);
    EXPECT_EQ(shown,
              QStringLiteral("CD 1  Canción Nº 02  de  2  --  Tiempo:   03 : 58 ") + TrimSign);
}

// ---- opening the frame ----

TEST_F(Trimming, OpeningShowsTheSongAndTheTapeAsTheyAre) {
    addSongs(h, {{245}, {1000}});
    h.state().NumCaraA = 1;
    h.form().Enseña->setVisible(true);
    h.cd.setPlayEnabled(true);
    h.widget<QLineEdit>("Text2").setText(QStringLiteral("7"));
    open(0);

    EXPECT_EQ(caption("Label12"), QStringLiteral("T. Actual :     04 : 05"));
    EXPECT_EQ(caption("Label13"), QStringLiteral("T. Despues : 04 : 05"));
    EXPECT_EQ(caption("Label14"), QStringLiteral("C. Actual :     20 : 45"));
    EXPECT_EQ(caption("Label15"), QStringLiteral("C. Despues : 20 : 45"));
    EXPECT_TRUE(h.widget<QLineEdit>("Text2").text().isEmpty());
    EXPECT_TRUE(h.widget<QLineEdit>("Text2").hasFocus());
    EXPECT_FALSE(h.form().Enseña->visible());
    EXPECT_FALSE(h.cd.playEnabled());
    // The rest of the window is frozen; only the frame works.
    EXPECT_FALSE(h.form().Cd->enabled());
    for (const char* name : {"Recortar", "Go", "Añadir", "Salir", "Lista"})
        EXPECT_FALSE(h.widget<QWidget>(name).isEnabled()) << name;
    for (const char* name : {"Aceptar", "Cancerlar", "Principio", "Final", "Text2"})
        EXPECT_TRUE(h.widget<QWidget>(name).isEnabled()) << name;

    QTest::keyClicks(&h.widget<QLineEdit>("Text2"), QStringLiteral("2.5"));
    leaveAmount();
    EXPECT_EQ(caption("Label13"), QStringLiteral("T. Despues : 04 : 02"));  // 242.5 -> 242
    EXPECT_EQ(caption("Label15"), QStringLiteral("C. Despues : 20 : 42"));  // 1242.5 -> 1242
    h.widget<QRadioButton>("Principio").setChecked(true);
    h.screenshot(QStringLiteral("trimming_frame"));
}

struct Refusal {
    const char* what;
    int current;            // the current line, -1 for none
    std::vector<int> rows;  // the selected lines
    const char* text;
    forms::Style style;
};

class RefusedOpening : public Trimming, public ::testing::WithParamInterface<Refusal> {};

TEST_P(RefusedOpening, ChangesNothing) {
    const Refusal c = GetParam();
    addSongs(h, {{200}, {210}, {220}});
    auto& lista = h.widget<QListWidget>("Lista");
    if (c.current >= 0) lista.setCurrentRow(c.current, QItemSelectionModel::NoUpdate);
    for (int row : c.rows) lista.item(row)->setSelected(true);
    ASSERT_EQ(h.form().Lista->listIndex(), c.current);
    const SwitchedStates before = switchedStates(h.form());

    click("Recortar");
    ASSERT_EQ(h.boxes.shown.size(), 1U);
    EXPECT_EQ(h.boxes.shown[0].text, QString::fromUtf8(c.text));
    EXPECT_EQ(h.boxes.shown[0].style, c.style);
    EXPECT_EQ(h.boxes.shown[0].title, QStringLiteral("Error"));
    EXPECT_FALSE(frameOpen());
    EXPECT_EQ(switchedStates(h.form()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedOpening,
    ::testing::Values(
        Refusal{
            "NoCurrentLine", -1, {}, "No has seleccionado ninguna cancion", forms::Style::Question},
        Refusal{"NoCurrentLineButASelection",
                -1,
                {1},
                "No has seleccionado ninguna cancion",
                forms::Style::Question},
        Refusal{"NothingSelected", 1, {}, "Selecciona una cancion.", forms::Style::Exclamation},
        Refusal{"TwoSelected", 1, {0, 1}, "Selecciona una cancion.", forms::Style::Exclamation}),
    [](const auto& info) { return std::string(info.param.what); });

// ---- the preview ----

TEST_F(Trimming, PreviewKeepsItsLinesForAmountsThatCannotBeTakenOff) {
    addSongs(h, {{200}});
    for (const char* amount : {"0", "-5", "200", "250", "abc"}) {
        SCOPED_TRACE(amount);
        open(0, amount);
        leaveAmount();
        EXPECT_EQ(caption("Label13"), QStringLiteral("T. Despues : 03 : 20"));
        EXPECT_EQ(caption("Label15"), QStringLiteral("C. Despues : 03 : 20"));
        click("Cancerlar");
    }
    EXPECT_TRUE(h.boxes.shown.empty());
}

// ---- Aceptar's refusals ----

TEST_F(Trimming, NoAmountEndsTheModeWithoutAChangeAndThePlanStaysAway) {
    addSongs(h, {{200}, {300}});
    h.state().NumCaraA = 1;  // a plan was calculated
    h.form().Enseña->setVisible(true);
    const SwitchedStates before = switchedStates(h.form());
    for (const char* amount : {"", "0", "-3", "x"}) {
        SCOPED_TRACE(amount);
        h.boxes.shown.clear();
        open(1, amount);
        click("Aceptar");
        ASSERT_EQ(h.boxes.shown.size(), 1U);
        EXPECT_EQ(h.boxes.shown[0].text, QStringLiteral("No se ha producido ningun cambio"));
        EXPECT_EQ(h.boxes.shown[0].style, forms::Style::Exclamation);
        EXPECT_EQ(h.boxes.shown[0].title, QStringLiteral("Aviso"));
        EXPECT_FALSE(frameOpen());
        EXPECT_EQ(song(2).Segundos, 300);
        EXPECT_EQ(song(2).LongitudMs, 300000);
        EXPECT_FALSE(line(1).contains(TrimSign));
        EXPECT_FALSE(h.form().Enseña->visible());
        EXPECT_FALSE(h.cd.playEnabled());
        EXPECT_EQ(switchedStates(h.form()), before);
    }
}

struct TooMuch {
    const char* what;
    std::int16_t seconds;
    std::int32_t lengthMs;
    const char* amount;
};

class TooMuchRefused : public Trimming, public ::testing::WithParamInterface<TooMuch> {};

TEST_P(TooMuchRefused, KeepsTheModeWithTheFocusInTheAmount) {
    const TooMuch c = GetParam();
    addSongs(h, {{c.seconds, c.lengthMs}});
    open(0, c.amount);
    click("Aceptar");
    ASSERT_EQ(h.boxes.shown.size(), 1U);
    EXPECT_EQ(h.boxes.shown[0].text, QStringLiteral("No puedes quitar mas de lo que tienes"));
    EXPECT_EQ(h.boxes.shown[0].style, forms::Style::Exclamation);
    EXPECT_EQ(h.boxes.shown[0].title, QStringLiteral("Error"));
    EXPECT_TRUE(frameOpen());
    EXPECT_TRUE(h.widget<QLineEdit>("Text2").hasFocus());
    EXPECT_FALSE(h.widget<QPushButton>("Recortar").isEnabled());
    EXPECT_EQ(song(1).Segundos, c.seconds);
    EXPECT_EQ(song(1).LongitudMs, c.lengthMs);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TooMuchRefused,
    ::testing::Values(TooMuch{"TheWholeSong", 10, 10000, "10"},
                      TooMuch{"MoreThanTheSong", 10, 10000, "11"},
                      // Below the whole seconds, but not below the milliseconds.
                      TooMuch{"TheWholeRange", 10, 9900, "9.9"},
                      TooMuch{"MoreThanTheRange", 10, 9850, "9.9"}),
    [](const auto& info) { return std::string(info.param.what); });

// Rounding the whole seconds up three times leaves 4 s over a range of 2.5 s: a trim of
// 3 s fits the seconds but would give the song a range that ends before it starts.
TEST_F(Trimming, RepeatedTrimsNeverTakeTheRangeBelowZero) {
    addSongs(h, {{10}});
    for (int i = 0; i < 3; ++i) trim(0, "2.5");
    ASSERT_EQ(song(1).Segundos, 4);
    ASSERT_EQ(song(1).LongitudMs, 2500);
    EXPECT_EQ(line(0).count(TrimSign), 1);
    h.boxes.shown.clear();

    open(0, "3");
    click("Aceptar");
    EXPECT_EQ(h.boxes.texts(),
              QStringList{QStringLiteral("No puedes quitar mas de lo que tienes")});
    EXPECT_TRUE(frameOpen());
    EXPECT_EQ(song(1).LongitudMs, 2500);

    QTest::keyClick(&h.widget<QLineEdit>("Text2"), Qt::Key_Backspace);
    QTest::keyClicks(&h.widget<QLineEdit>("Text2"), QStringLiteral("2"));
    accept();
    EXPECT_FALSE(frameOpen());
    EXPECT_EQ(song(1).Segundos, 2);
    EXPECT_EQ(song(1).LongitudMs, 500);
}

// ---- the confirmation and Cancelar ----

TEST_F(Trimming, AnswerNoChangesNothingButRecomputesTheTotals) {
    addSongs(h, {{200}, {300}});
    h.widget<QRadioButton>("Option3").setChecked(true);  // the user's choice, 90 minutes
    open(0, "5");
    accept(forms::Answer::No);
    EXPECT_EQ(song(1).Segundos, 200);
    EXPECT_EQ(song(1).PosicionMs, 2000);
    EXPECT_EQ(song(1).LongitudMs, 200000);
    EXPECT_FALSE(line(0).contains(TrimSign));
    EXPECT_FALSE(frameOpen());
    // A recomputation after a change of the songs picks the shortest tape again.
    EXPECT_TRUE(h.widget<QRadioButton>("Option1").isChecked());
}

TEST_F(Trimming, CancelBringsBackAPlanCalculatedBefore) {
    addSongs(h, {{200}, {300}});
    open(0, "5");
    click("Cancerlar");
    EXPECT_FALSE(frameOpen());
    EXPECT_FALSE(h.form().Enseña->visible());
    EXPECT_FALSE(h.cd.playEnabled());
    EXPECT_TRUE(h.widget<QListWidget>("Lista").isEnabled());

    h.state().NumCaraA = 1;
    catalogue::notePlanInputs(h.window->context());
    h.form().Enseña->setVisible(true);
    open(0, "5");
    click("Cancerlar");
    EXPECT_TRUE(h.form().Enseña->visible());
    EXPECT_TRUE(h.cd.playEnabled());
    EXPECT_EQ(song(1).LongitudMs, 200000);
    EXPECT_TRUE(h.boxes.shown.empty());
}

// ---- the control switch pairs up on every way out ----

enum class WayOut { Cancel, NoAmount, Yes, No };

struct PairingCase {
    const char* what;
    WayOut way;
    bool otros;   // "Otros" with its minutes: the switch swaps Minutos as well
    bool parada;  // "Parada" with its seconds: the switch swaps Segundo as well
};

class SwitchPairing : public Trimming, public ::testing::WithParamInterface<PairingCase> {};

TEST_P(SwitchPairing, EveryControlComesBackAsItWas) {
    const PairingCase c = GetParam();
    addSongs(h, {{200}, {300}});
    if (c.otros) {
        h.widget<QRadioButton>("Option4").setChecked(true);
        h.widget<QLineEdit>("Minutos").setText(QStringLiteral("30"));
    }
    if (c.parada) {
        h.widget<QRadioButton>("Option6").setChecked(true);
        h.form().Segundo->setEnabled(true);
    }
    const SwitchedStates before = switchedStates(h.form());
    open(0, c.way == WayOut::NoAmount ? "" : "5");
    const SwitchedStates during = switchedStates(h.form());
    for (std::size_t i = 0; i < before.enabled.size(); ++i) {
        const bool conditional = i == 13 || i == 14;  // Minutos and Segundo
        if (!conditional) {
            EXPECT_NE(during.enabled[i], before.enabled[i]) << i;
        }
    }
    switch (c.way) {
        case WayOut::Cancel:
            click("Cancerlar");
            break;
        case WayOut::NoAmount:
            click("Aceptar");
            break;
        case WayOut::Yes:
            accept(forms::Answer::Yes);
            break;
        case WayOut::No:
            accept(forms::Answer::No);
            break;
    }
    EXPECT_FALSE(frameOpen());
    EXPECT_EQ(switchedStates(h.form()), before);
}

// With "Otros" chosen, a recomputation after a change of the songs switches to the
// shortest tape, which disables Minutos by itself: those ways out leave Otros out.
INSTANTIATE_TEST_SUITE_P(
    Cases, SwitchPairing,
    ::testing::Values(PairingCase{"Cancel", WayOut::Cancel, false, false},
                      PairingCase{"CancelWithOtrosAndParada", WayOut::Cancel, true, true},
                      PairingCase{"NoAmount", WayOut::NoAmount, false, false},
                      PairingCase{"NoAmountWithOtrosAndParada", WayOut::NoAmount, true, true},
                      PairingCase{"Yes", WayOut::Yes, false, false},
                      PairingCase{"YesWithParada", WayOut::Yes, false, true},
                      PairingCase{"No", WayOut::No, false, false},
                      PairingCase{"NoWithParada", WayOut::No, false, true}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
