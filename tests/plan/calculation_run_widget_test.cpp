// "&Calcular" through the window: the settings it refuses, the path without search, the
// stop, the limit, the time taken, the silence controls and a close while it searches.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <cctype>
#include <string>

#include "calculation_run_support.h"

namespace {

using namespace plansupport;
using support::MainWindowHarness;

const QString TapeRefused = QStringLiteral("Tiempo de cinta incorrecto");
const QString GapRefused = QStringLiteral("Espacio entre canciones incorrecto");
const QString StoppedEarly = QStringLiteral("El calculo termino antes de tiempo.");
const QString TooShort = QStringLiteral("La cinta es demasiado corta.");
const QString SecondsRefused = QStringLiteral("Tiempo incorrecto, Min 1 - Max 60, Segundos");

// More than one side's worth on a 60-minute tape, with a split that holds them.
const std::vector<int> Splittable = {1000, 700, 900};

// Lengths of 999 short songs: many accepted candidates, so the search yields often.
std::vector<int> manyShortSongs() {
    std::vector<int> seconds;
    for (int i = 0; i < 999; ++i) seconds.push_back(1 + (i * 7) % 20);
    return seconds;
}

class CalculationRunTest : public ::testing::Test {
  protected:
    // A run through Go's click, and what every run leaves behind.
    void calculate() {
        const std::int16_t side = s.TiempoCaraA;
        pressGo(h);
        EXPECT_EQ(s.TiempoCaraA, side);
        EXPECT_FALSE(s.Parar);
        EXPECT_TRUE(f.Go->enabled());
        EXPECT_TRUE(f.Añadir->enabled());
        EXPECT_FALSE(f.Terminar->enabled());
        EXPECT_NE(h.window->cursor().shape(), Qt::BusyCursor);
    }
    void clickTerminar() { h.widget<QPushButton>("Terminar").click(); }
    void chooseOtros(const QString& minutes) {
        f.Option4->setValue(true);
        f.Minutos->setText(minutes);
    }
    void chooseHasta(const QString& limit) {
        h.widget<QCheckBox>("Check1").click();
        f.Text1->setText(limit);
    }
    std::vector<int> sideA() const {
        std::vector<int> songs;
        for (int k = 1; k <= s.NumCaraA; ++k) songs.push_back(s.Orden(k));
        return songs;
    }

    MainWindowHarness h;
    catalogue::ProgramState& s = h.state();
    forms::MainForm& f = h.form();
};

TEST_F(CalculationRunTest, SongsThatFitWithoutSilenceSkipTheSearch) {
    putSongs(h, disc(1, {200, 300, 400}), 1800);
    h.cd.setTimeFormat(cdaudio::format::Msf);
    calculate();

    EXPECT_EQ(h.yielder.count, 1);  // the run's own yield only
    EXPECT_EQ(orden(s), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(s.NumCaraA, 3);
    EXPECT_EQ(f.Label7->caption(), QString());
    EXPECT_EQ(f.Label8->caption(), QStringLiteral("00 : 00 : 00"));
    EXPECT_TRUE(f.Enseña->visible());
    EXPECT_EQ(column(h, 2), QStringList(3, QString()));
    EXPECT_TRUE(h.boxes.shown.empty());
    EXPECT_TRUE(s.EnMarcha);
    EXPECT_EQ(h.cd.timeFormat(), cdaudio::format::Milliseconds);
}

TEST_F(CalculationRunTest, AWantedSilenceAlwaysSearches) {
    putSongs(h, disc(1, {200, 300, 400}), 1800);
    chooseSilence(h, QStringLiteral("5"));
    calculate();

    EXPECT_GT(h.yielder.count, 1);
    EXPECT_EQ(s.NumCaraA, 3);
    // 900 s of songs and two silences of 5 s on side A; side B stays empty.
    EXPECT_EQ(f.Label7->caption(), QStringLiteral("A: 14 : 50    B: 30 : 00"));
    EXPECT_TRUE(f.Enseña->visible());
}

// Songs of 818 sectors (10 906.7 ms, "10.91 s"; the list shows 00 : 10): a side holds
// them by their real length, never by their whole seconds.
struct RealLengths {
    const char* name;
    int songs;
    int sideSeconds;
    const char* silence;  // empty: none
    int sideASongs;       // 0: no split
    const char* label7;
};

class RealLengthsTest : public CalculationRunTest,
                        public ::testing::WithParamInterface<RealLengths> {};

TEST_P(RealLengthsTest, ASideNeverHoldsMoreThanItsCapacity) {
    const RealLengths& c = GetParam();
    putSongs(h, discMs(1, std::vector<int>(static_cast<std::size_t>(c.songs), 10907)),
             c.sideSeconds);
    if (*c.silence != '\0') chooseSilence(h, QString::fromUtf8(c.silence));
    calculate();

    if (c.sideASongs == 0) {
        ASSERT_EQ(h.boxes.shown.size(), 1U);
        EXPECT_EQ(h.boxes.shown[0].text, TooShort);
        EXPECT_FALSE(f.Enseña->visible());
        return;
    }
    EXPECT_TRUE(h.boxes.shown.empty());
    EXPECT_EQ(s.NumCaraA, c.sideASongs);
    EXPECT_EQ(f.Label7->caption(), QString::fromUtf8(c.label7));
    const double silence = *c.silence == '\0' ? 0.0 : std::stod(c.silence);
    const int sideB = c.songs - c.sideASongs;
    EXPECT_LE(c.sideASongs * 10.907 + (c.sideASongs - 1) * silence, c.sideSeconds);
    EXPECT_LE(sideB * 10.907 + std::max(sideB - 1, 0) * silence, c.sideSeconds);
}

INSTANTIATE_TEST_SUITE_P(
    Sectors818, RealLengthsTest,
    ::testing::Values(
        // 13 songs fill 141.8 s of a 5-minute tape's side; 14 would take 152.7 s.
        RealLengths{"TwentySevenOnFiveMinutesAreTooLong", 27, 150, "", 0, ""},
        // 22 songs take 239.95 s of 240 s; side B 4 songs, 196.4 s free.
        RealLengths{"TwentySixOnEightMinutes", 26, 240, "", 22, "A: 00 : 00    B: 03 : 16"},
        // 140 s by their whole seconds, 152.7 s by their sound: the search runs.
        RealLengths{"FourteenThatSeemToFitOneSide", 14, 150, "", 13, "A: 00 : 08    B: 02 : 19"},
        // 20 songs and 19 silences of 1 s: 237.1 s.
        RealLengths{"WithSilenceOfOneSecond", 26, 240, "1", 20, "A: 00 : 02    B: 02 : 49"}),
    [](const ::testing::TestParamInfo<RealLengths>& info) { return info.param.name; });

struct RefusedSettings {
    const char* name;
    const char* minutes;  // nullptr: a standard tape
    const char* silence;  // nullptr: "&Ninguno"
    const QString* message;
};

// Songs that need a search on a 60-minute tape: the minutes are checked before the seconds.
const RefusedSettings RefusedSettingsCases[] = {
    {"no minutes", "0", nullptr, &TapeRefused},
    {"too many minutes", "300", "5", &TapeRefused},
    {"241 minutes", "241", nullptr, &TapeRefused},
    {"both wrong", "300", "0", &TapeRefused},
    {"no seconds", nullptr, "", &GapRefused},
    {"zero seconds", nullptr, "0", &GapRefused},
    {"61 seconds", nullptr, "61", &GapRefused},
    {"minutes fine, seconds wrong", "90", "61", &GapRefused},
};

void PrintTo(const RefusedSettings& c, std::ostream* os) {
    *os << c.name;
}

class RefusedSettingsTest : public CalculationRunTest,
                            public ::testing::WithParamInterface<RefusedSettings> {};

TEST_P(RefusedSettingsTest, EndTheRunBeforeTheSearch) {
    const RefusedSettings& c = GetParam();
    putSongs(h, disc(1, Splittable), 1800);
    if (c.minutes) chooseOtros(QString::fromUtf8(c.minutes));
    if (c.silence) chooseSilence(h, QString::fromUtf8(c.silence));
    f.Enseña->setVisible(true);
    f.Label7->setCaption(QStringLiteral("A: 01 : 00    B: 02 : 00"));
    calculate();

    ASSERT_EQ(h.boxes.shown.size(), 1U);
    EXPECT_EQ(h.boxes.shown[0].text, *c.message);
    EXPECT_EQ(h.boxes.shown[0].title, QStringLiteral("Error"));
    EXPECT_EQ(h.boxes.shown[0].style, forms::Style::Exclamation);
    EXPECT_EQ(h.yielder.count, 1);
    EXPECT_FALSE(f.Enseña->visible());
    EXPECT_EQ(f.Label7->caption(), QString());
    EXPECT_EQ(f.Minutos->enabled(), c.minutes != nullptr);
}

std::string caseName(const char* name) {
    std::string id;
    for (const char* p = name; *p; ++p)
        id += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return id;
}

INSTANTIATE_TEST_SUITE_P(Settings, RefusedSettingsTest, ::testing::ValuesIn(RefusedSettingsCases),
                         [](const auto& info) { return caseName(info.param.name); });

TEST_F(CalculationRunTest, WithoutSearchTheSettingsAreNotChecked) {
    putSongs(h, disc(1, {200, 300}), 1800);
    chooseOtros(QStringLiteral("0"));
    calculate();
    EXPECT_TRUE(h.boxes.shown.empty());
    EXPECT_TRUE(f.Enseña->visible());
}

TEST_F(CalculationRunTest, TerminarBeforeAnyPlanKeepsTheOldPlan) {
    putSongs(h, disc(1, Splittable), 1800);
    calculate();
    const std::vector<int> before = sideA();
    ASSERT_FALSE(before.empty());

    h.yielder.count = 0;
    h.yielder.action = [this](int n) {
        if (n == 1) clickTerminar();
    };
    calculate();

    ASSERT_EQ(h.boxes.shown.size(), 1U);
    EXPECT_EQ(h.boxes.shown[0].text, StoppedEarly);
    EXPECT_EQ(h.boxes.shown[0].title, QStringLiteral("Aviso"));
    EXPECT_EQ(h.boxes.shown[0].style, forms::Style::Exclamation);
    EXPECT_FALSE(f.Enseña->visible());
    EXPECT_EQ(sideA(), before);
}

TEST_F(CalculationRunTest, TerminarAfterAPlanShowsTheBestSoFar) {
    putSongs(h, disc(1, {150, 330, 170, 290, 210, 250, 190, 310, 230, 270, 160, 320}), 1800);
    chooseSilence(h, QStringLiteral("4"));
    calculate();
    const int wholeRunYields = h.yielder.count;

    h.yielder.count = 0;
    h.yielder.action = [this](int n) {
        if (n == 2) clickTerminar();  // the yield after the first accepted candidate
    };
    calculate();

    EXPECT_LT(h.yielder.count, wholeRunYields);
    EXPECT_TRUE(h.boxes.shown.empty());
    EXPECT_TRUE(f.Enseña->visible());
    EXPECT_GE(s.NumCaraA, 1);
    EXPECT_FALSE(f.Label7->caption().isEmpty());
    EXPECT_TRUE(h.cd.playEnabled());
}

TEST_F(CalculationRunTest, NoSplitHoldsTheSongs) {
    putSongs(h, disc(1, {1000, 1000, 1000, 1000}), 1800);
    calculate();
    ASSERT_EQ(h.boxes.shown.size(), 1U);
    EXPECT_EQ(h.boxes.shown[0].text, TooShort);
    EXPECT_EQ(h.boxes.shown[0].title, QStringLiteral("Error"));
    EXPECT_FALSE(f.Enseña->visible());
}

TEST_F(CalculationRunTest, Check1SwitchesBetweenTodasAndHasta) {
    auto& check1 = h.widget<QCheckBox>("Check1");
    check1.click();
    EXPECT_EQ(check1.text(), QStringLiteral("&Hasta"));
    EXPECT_FALSE(check1.isChecked());
    EXPECT_TRUE(f.Text1->visible());
    check1.click();
    EXPECT_EQ(check1.text(), QStringLiteral("&Todas"));
    EXPECT_TRUE(check1.isChecked());
    EXPECT_FALSE(f.Text1->visible());
}

struct LimitCase {
    const char* name;
    bool hasta;
    const char* limit;
    const char* silence;
    std::vector<int> sideA;
    const char* label7;
};

// 410, 200 and 245 s: side A first takes song 1 alone, later the better songs 2 and 3.
// Only a limit met by the first candidate stops the search before the better one.
const LimitCase LimitCases[] = {
    {"all, limit left in the hidden box", false, "50", nullptr, {2, 3}, "A: 00 : 05    B: 00 : 40"},
    {"limit met", true, "50", nullptr, {1}, "A: 00 : 40    B: 00 : 05"},
    {"limit met exactly", true, "40", nullptr, {1}, "A: 00 : 40    B: 00 : 05"},
    {"limit not met", true, "30", nullptr, {2, 3}, "A: 00 : 05    B: 00 : 40"},
    {"fraction below", true, "39.5", nullptr, {2, 3}, "A: 00 : 05    B: 00 : 40"},
    {"silence, all", false, "50", "5", {2, 3}, "A: 00 : 10    B: 00 : 50"},
    {"silence, limit met", true, "50", "5", {1}, "A: 00 : 50    B: 00 : 10"},
};

void PrintTo(const LimitCase& c, std::ostream* os) {
    *os << c.name;
}

class LimitTest : public CalculationRunTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(LimitTest, HastaStopsAtTheFirstPlanWithinTheLimit) {
    const LimitCase& c = GetParam();
    putSongs(h, disc(1, {410, 200, 245}), c.silence ? 460 : 450);
    if (c.silence) chooseSilence(h, QString::fromUtf8(c.silence));
    if (c.hasta)
        chooseHasta(QString::fromUtf8(c.limit));
    else
        f.Text1->setText(QString::fromUtf8(c.limit));
    calculate();
    EXPECT_EQ(sideA(), c.sideA);
    EXPECT_EQ(f.Label7->caption(), QString::fromUtf8(c.label7));
}

INSTANTIATE_TEST_SUITE_P(Limits, LimitTest, ::testing::ValuesIn(LimitCases),
                         [](const auto& info) { return caseName(info.param.name); });

TEST_F(CalculationRunTest, TheTimeTakenIsMeasuredAcrossMidnight) {
    putSongs(h, disc(1, Splittable), 1800);
    chooseSilence(h, QStringLiteral("2"));
    h.clock.seconds = 86399.0;
    h.yielder.action = [this](int n) {
        if (n == 2) h.clock.seconds = 1.5;  // midnight passes while the search runs
    };
    calculate();
    ASSERT_GE(h.yielder.count, 2);
    EXPECT_FLOAT_EQ(s.Transcurrido, 2.5F);
    EXPECT_EQ(f.Label8->caption(), QStringLiteral("00 : 02 : 50"));
}

TEST_F(CalculationRunTest, TheBusyPointerShowsWhileTheSearchRuns) {
    putSongs(h, disc(1, Splittable), 1800);
    std::vector<bool> busy;
    h.yielder.action = [&](int) { busy.push_back(h.window->cursor().shape() == Qt::BusyCursor); };
    calculate();
    ASSERT_GE(busy.size(), 2U);
    EXPECT_FALSE(busy.front());  // the run's own yield comes before the search
    EXPECT_TRUE(busy.back());
}

// The search's view of the form, and the refresh it runs now and then.
class SearchHooksTest : public CalculationRunTest {
  protected:
    plan::SearchHooks& hooks() { return run(h); }
};

TEST_F(SearchHooksTest, ReadTheBoxesLeniently) {
    f.Segundo->setText(QStringLiteral(".5"));
    f.Text1->setText(QStringLiteral("30x"));
    EXPECT_DOUBLE_EQ(hooks().silenceSeconds(), 0.5);
    EXPECT_DOUBLE_EQ(hooks().limitSeconds(), 30.0);
    f.Segundo->setText(QString());
    EXPECT_DOUBLE_EQ(hooks().silenceSeconds(), 0.0);
    EXPECT_FALSE(hooks().untilLimit());
    h.widget<QCheckBox>("Check1").click();
    EXPECT_TRUE(hooks().untilLimit());
}

// The free time comes in frames and shows what is really left, rounded down.
TEST_F(SearchHooksTest, ShowTheFreeTimeLine) {
    hooks().showCandidate(75 * 75 + 74, 1234 * 75 + 1);
    EXPECT_EQ(f.Label7->caption(), QStringLiteral("A: 01 : 15    B: 20 : 34"));
}

TEST_F(SearchHooksTest, TheRefreshShowsTheTimeTakenThenYields) {
    s.HoraComienzo = 36000;
    h.clock.seconds = 36065.25;
    h.window->setCaption(s.TituloVentana);
    hooks().progressRefresh();
    EXPECT_FLOAT_EQ(s.Transcurrido, 65.25F);
    EXPECT_EQ(f.Label8->caption(), QStringLiteral("01 : 05 : 25"));
    EXPECT_EQ(h.yielder.count, 1);

    // A caption left by the minimized window comes back first; the time waits a refresh.
    h.window->setCaption(QStringLiteral("Grabeta : 01:05:25"));
    h.clock.seconds = 36070.0;
    hooks().progressRefresh();
    EXPECT_EQ(h.window->caption(), s.TituloVentana);
    EXPECT_EQ(f.Label8->caption(), QStringLiteral("01 : 05 : 25"));
    EXPECT_EQ(h.yielder.count, 2);
}

TEST_F(SearchHooksTest, WhileMinimizedTheCaptionCarriesTheTime) {
    h.show();
    h.window->showMinimized();
    ASSERT_TRUE(h.window->minimized());
    s.HoraComienzo = 86390;
    h.clock.seconds = 2.5;  // past midnight
    hooks().progressRefresh();
    EXPECT_EQ(h.window->caption(), QStringLiteral("Grabeta : 00:12:50"));
    EXPECT_EQ(f.Label8->caption(), QString());
    EXPECT_EQ(h.yielder.count, 1);
}

// The silence controls, through the focus changes the user makes.
class SilenceControlsTest : public CalculationRunTest {
  protected:
    void SetUp() override { h.show(); }
    void click(const char* name) {
        QTest::mouseClick(&h.widget<QRadioButton>(name), Qt::LeftButton);
        MainWindowHarness::settle();
    }
    QLineEdit& segundo() { return h.widget<QLineEdit>("Segundo"); }
};

TEST_F(SilenceControlsTest, ChoosingTheSilenceSwitchesTheSecondsBox) {
    h.cd.setPlayEnabled(true);
    f.Segundo->setText(QStringLiteral("7"));
    click("Option6");
    EXPECT_TRUE(f.Segundo->enabled());
    EXPECT_EQ(f.Segundo->text(), QStringLiteral("7"));
    EXPECT_FALSE(h.cd.playEnabled());

    h.cd.setPlayEnabled(true);
    click("Option5");
    EXPECT_FALSE(f.Segundo->enabled());
    EXPECT_EQ(f.Segundo->text(), QString());
    EXPECT_FALSE(h.cd.playEnabled());
}

TEST_F(SilenceControlsTest, LeavingTheSecondsBoxChecksThem) {
    struct Case {
        const char* text;
        bool refused;
    };
    const Case cases[] = {{"-5", true}, {".5", true},  {"61", true}, {"", true},
                          {"1", false}, {"60", false}, {"30", false}};
    click("Option6");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        h.boxes.shown.clear();
        segundo().setFocus();
        MainWindowHarness::settle();
        segundo().setText(QString::fromUtf8(c.text));
        h.widget<QListWidget>("Lista").setFocus();
        MainWindowHarness::settle();
        if (c.refused) {
            ASSERT_EQ(h.boxes.shown.size(), 1U);
            EXPECT_EQ(h.boxes.shown[0].text, SecondsRefused);
            EXPECT_EQ(h.boxes.shown[0].title, QStringLiteral("Error"));
            EXPECT_EQ(h.boxes.shown[0].style, forms::Style::Exclamation);
            EXPECT_TRUE(segundo().hasFocus());
        } else {
            EXPECT_TRUE(h.boxes.shown.empty());
            EXPECT_FALSE(segundo().hasFocus());
        }
    }
}

TEST_F(SilenceControlsTest, ADisabledSecondsBoxIsNotChecked) {
    f.Segundo->setText(QStringLiteral("99"));
    run(h).Segundo_LostFocus();
    EXPECT_TRUE(h.boxes.shown.empty());
}

// What the window sends when asked to close, and again when it unloads.
const std::vector<cdaudio::Command> closeCommands = {
    cdaudio::Command::Stop, cdaudio::Command::Close, cdaudio::Command::Stop,
    cdaudio::Command::Close};

// Closing the window while the search yields: the search stops, the run unwinds, and
// only then does the window close, with the device's last commands.
TEST_F(CalculationRunTest, ACloseDuringTheSearchWaitsForTheRunToUnwind) {
    putSongs(h, disc(1, manyShortSongs()), 7200);
    chooseSilence(h, QStringLiteral("2"));
    h.show();
    calculate();
    const int wholeRunYields = h.yielder.count;
    h.yielder.count = 0;
    QSignalSpy unloaded(h.window.get(), &windows::MainWindow::unloaded);
    h.cd.commands.clear();
    std::vector<cdaudio::Command> commandsAtClose;
    bool visibleAfterAsking = false;
    h.yielder.action = [&](int n) {
        if (n != 20) return;
        h.window->close();
        commandsAtClose = h.cd.commands;
        visibleAfterAsking = h.window->isVisible();
    };
    pressGo(h);

    EXPECT_TRUE(commandsAtClose.empty());
    EXPECT_TRUE(visibleAfterAsking);
    EXPECT_LT(h.yielder.count, wholeRunYields);  // the search stopped early
    EXPECT_EQ(h.cd.commands, closeCommands);
    EXPECT_TRUE(h.boxes.shown.empty());
    EXPECT_FALSE(h.window->isVisible());
    EXPECT_EQ(unloaded.count(), 1);
    EXPECT_FALSE(s.Parar);
}

TEST_F(CalculationRunTest, ACloseBeforeAnyPlanShowsNoMessage) {
    putSongs(h, disc(1, Splittable), 1800);
    h.show();
    h.yielder.action = [this](int n) {
        if (n == 1) h.window->close();
    };
    pressGo(h);
    EXPECT_TRUE(h.boxes.shown.empty());
    EXPECT_FALSE(h.window->isVisible());
    ASSERT_GE(h.cd.commands.size(), closeCommands.size());
    EXPECT_EQ(std::vector(h.cd.commands.end() - 4, h.cd.commands.end()), closeCommands);
}

// A close during the run's first yield comes before the settings are checked: wrong
// settings then show no error box to a window that is closing.
TEST_F(CalculationRunTest, ACloseDuringTheFirstYieldShowsNoSettingsError) {
    putSongs(h, disc(1, Splittable), 1800);
    chooseSilence(h, QStringLiteral("0"));
    h.show();
    h.yielder.action = [this](int n) {
        if (n == 1) h.window->close();
    };
    pressGo(h);
    EXPECT_TRUE(h.boxes.shown.empty());
    EXPECT_FALSE(h.window->isVisible());
    EXPECT_FALSE(s.Parar);
}

}  // namespace
