// The main window as the user finds it, its title, its control switch and its close.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QToolButton>

#include "base/control_switch.h"
#include "support/main_window_harness.h"
#include "windows/centring.h"
#include "windows/main_controls.h"
#include "windows/media_control.h"
#include "windows/plan_grid.h"

namespace {

using support::MainWindowHarness;

// One expected row of the start-state table. The name is the key given to the harness's widget
// lookup. With a caption, both the shown text and the accessible name are compared, the latter
// without its ampersands; with nullptr the accessible name just has to be non-empty. The two flags
// stand for the control's own settings, not for what it inherits from its parents.
struct StartState {
    const char* name;
    const char* caption;  // nullptr: not a captioned control
    bool enabled;
    bool visible;
};

// Every control the user works with, as the window is created.
const StartState StartStates[] = {
    {"Añadir", "&Añadir Canciones del CD", true, true},
    {"Salir", "&Salir", true, true},
    {"Lista", nullptr, true, true},
    {"Option1", "&46 Minutos", true, true},
    {"Option2", "&60 Minutos", true, true},
    {"Option3", "&90 Minutos", true, true},
    {"Option4", "&Otros", true, true},
    {"Minutos", nullptr, false, true},
    {"Option5", "&Ninguno", true, true},
    {"Option6", "&Parada", true, true},
    {"Segundo", nullptr, false, true},
    {"Check1", "&Todas", true, true},
    {"Text1", nullptr, true, false},
    {"Borrar", "&Borrar", false, true},
    {"B_todas", "Borrar To&das", false, true},
    {"Recortar", "&Recortar", false, true},
    {"Go", "&Calcular", false, true},
    {"Terminar", "&Terminar", false, true},
    {"Principio", "Al &Principio", true, true},
    {"Final", "Al &Final", true, true},
    {"Text2", nullptr, true, true},
    {"Aceptar", "&Aceptar", true, true},
    {"Cancerlar", "&Cancelar", true, true},
};

// Tries the button base class first, so push buttons, radio buttons and check boxes share one
// branch, then labels, then group boxes by their title. Any other widget yields an empty string,
// so a table row that gives a caption to a line edit, for instance, would fail its comparison.
QString captionOf(QWidget& widget) {
    if (auto* button = qobject_cast<QAbstractButton*>(&widget)) return button->text();
    if (auto* label = qobject_cast<QLabel*>(&widget)) return label->text();
    if (auto* frame = qobject_cast<QGroupBox*>(&widget)) return frame->title();
    return {};
}

TEST(MainWindow, ControlsStartInTheirStates) {
    MainWindowHarness h;
    for (const StartState& s : StartStates) {
        SCOPED_TRACE(s.name);
        auto& widget = h.widget<QWidget>(s.name);
        if (s.caption) {
            EXPECT_EQ(captionOf(widget), QString::fromUtf8(s.caption));
            // The ampersand marks the keyboard mnemonic and must not reach a screen reader:
            // "Borrar To&das" has to be announced as "Borrar Todas".
            EXPECT_EQ(widget.accessibleName(), QString::fromUtf8(s.caption).remove('&'));
        } else {
            EXPECT_FALSE(widget.accessibleName().isEmpty());
        }
        // WA_ForceDisabled is set when a widget is disabled by itself, whereas isEnabled() would
        // also be false under a disabled parent.
        EXPECT_EQ(!widget.testAttribute(Qt::WA_ForceDisabled), s.enabled);
        // isHidden() tells of an explicit hide. isVisible() would not do here, because it is false
        // for every child as long as the window itself has not been shown.
        EXPECT_EQ(!widget.isHidden(), s.visible);
    }
    // All three are checked at the same time, so they cannot share one exclusive group: these are
    // the defaults for the length, the pause and the position.
    EXPECT_TRUE(h.widget<QRadioButton>("Option2").isChecked());
    EXPECT_TRUE(h.widget<QRadioButton>("Option5").isChecked());
    EXPECT_TRUE(h.widget<QRadioButton>("Final").isChecked());
    EXPECT_TRUE(h.widget<QCheckBox>("Check1").isChecked());
    EXPECT_EQ(h.widget<QLineEdit>("Minutos").maxLength(), 3);
    EXPECT_EQ(h.widget<QLineEdit>("Segundo").maxLength(), 2);
    EXPECT_EQ(h.widget<QLineEdit>("Text1").maxLength(), 3);
    EXPECT_EQ(h.widget<QLineEdit>("Text2").maxLength(), 3);
    EXPECT_EQ(h.widget<QListWidget>("Lista").selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_TRUE(h.widget<QGroupBox>("Frame5").isHidden());
    EXPECT_TRUE(h.widget<QWidget>("Enseña").isHidden());
    for (const char* empty : {"Label2", "Label5", "Label7", "Label8", "Label9"})
        EXPECT_TRUE(h.widget<QLabel>(empty).text().isEmpty()) << empty;
    // Digit holders, colon, dash, animation and the corner picture are hidden at start.
    for (int n : {1, 5, 10, 11, 23, 27, 28, 29, 30, 31})
        EXPECT_TRUE(h.widget<QWidget>(QStringLiteral("Picture%1").arg(n).toUtf8()).isHidden()) << n;
    // The counterpart of the loop above: these pictures must not be hidden explicitly. The UTF-8
    // temporary lives until the end of the full expression, long enough for the lookup by name.
    for (int n : {12, 13, 14, 15, 16, 17, 20, 21, 22, 32})
        EXPECT_FALSE(h.widget<QWidget>(QStringLiteral("Picture%1").arg(n).toUtf8()).isHidden())
            << n;
    EXPECT_FALSE(h.window->form().Timer1->enabled());
    EXPECT_EQ(h.window->form().Timer1->interval(), 1000);
    EXPECT_FALSE(h.window->form().Timer2->enabled());
}

// Pins whole-pixel results of the conversion from twips. At 15 twips to a pixel, a height of 255
// twips, as in the rows of the death test below, becomes 17 pixels.
TEST(MainWindow, GeometryComesFromTwips) {
    MainWindowHarness h;
    EXPECT_EQ(h.window->size(), QSize(569, 392));
    EXPECT_EQ(h.widget<QWidget>("Añadir").geometry(), QRect(248, 357, 153, 27));
    EXPECT_EQ(h.widget<QWidget>("Cd").geometry(), QRect(200, 220, 41, 165));
    EXPECT_EQ(h.widget<QWidget>("Enseña").geometry(), QRect(251, 220, 310, 95));
    // Inside a frame the place is the frame's.
    EXPECT_EQ(h.widget<QWidget>("Minutos").geometry(), QRect(75, 93, 33, 19));
}

TEST(MainWindow, CentresItselfEvenWhenLargerThanTheScreen) {
    MainWindowHarness h;
    const QSize screen = QGuiApplication::primaryScreen()->size();
    // The outer size counts any title bar and borders, which size() would leave out, and pos() is
    // likewise the corner of the frame.
    const QSize outer = h.window->frameGeometry().size();
    // Half sizes in single precision: 800 / 2 - 569 / 2 is 115.5, and the window lands on 115.
    const auto half = [](int a, int b) { return static_cast<int>(a / 2.0F - b / 2.0F); };
    EXPECT_EQ(h.window->pos(),
              QPoint(half(screen.width(), outer.width()), half(screen.height(), outer.height())));
    // A window larger than the screen overhangs equally on both sides instead of being held at
    // zero: 400 pixels too wide gives x = -200, and 300 too high gives y = -150.
    QWidget huge;
    huge.resize(screen.width() + 400, screen.height() + 300);
    windows::centreOnScreen(huge);
    EXPECT_EQ(huge.pos(), QPoint(-200, -150));
}

// Follows the title through two stages: loading puts it in the state, and the first paint copies
// it to the window. The show has to come before the repaint, since Qt does not paint a hidden
// widget.
TEST(MainWindow, LoadOpensTheDeviceAndTheFirstRepaintSetsTheTitle) {
    MainWindowHarness h;
    EXPECT_EQ(h.cd.commands, std::vector{cdaudio::Command::Open});
    EXPECT_FALSE(h.cd.ejectEnabled());  // no disc in the drive
    EXPECT_EQ(h.state().TituloVentana, QStringLiteral("Grabeta V1.0"));
    EXPECT_TRUE(h.window->windowTitle().isEmpty());  // the load itself writes no caption
    EXPECT_EQ(h.window->grid().cornerPicture(), QStringLiteral("cassette"));
    h.show();
    h.window->repaint();
    EXPECT_EQ(h.window->windowTitle(), QStringLiteral("Grabeta V1.0"));
}

// With songs in the list and Play disabled, a paint must leave the progress text alone. Enabling
// Play is the one thing changed between the two repaints, and it makes the second one write the
// state's title back.
TEST(MainWindow, RepaintLeavesAProgressTitleWhileSongsExistAndPlayIsOff) {
    MainWindowHarness h;
    h.show();
    h.state().NumCanciones = 3;
    h.window->setWindowTitle(QStringLiteral("Grabeta : 00:01:00"));
    h.window->repaint();
    EXPECT_EQ(h.window->windowTitle(), QStringLiteral("Grabeta : 00:01:00"));
    h.cd.setPlayEnabled(true);
    h.window->repaint();
    EXPECT_EQ(h.window->windowTitle(), QStringLiteral("Grabeta V1.0"));
}

// One run of the switch test. The mode string becomes the end of the test's name, so it has to be
// unique and made of letters, digits or underscores.
struct SwitchCase {
    const char* mode;
    forms::BusyMode parcial;
    bool otros;   // Option4 selected
    bool parada;  // Option6 selected
};

class ControlSwitch : public ::testing::TestWithParam<SwitchCase> {};

// The same call both enters and leaves the busy mode, so calls must come in pairs with the same
// mode. The first disables the swapped controls, and the second has to bring back exactly what was
// enabled before, including the two text fields that depend on an option.
TEST_P(ControlSwitch, TwoCallsRestoreEveryState) {
    const SwitchCase c = GetParam();
    MainWindowHarness h;
    forms::MainForm& f = h.form();
    // These four start disabled. Enabling them puts all the controls in the swapped list into the
    // same state, so that one loop can check each direction.
    for (auto* b : {f.Go, f.Borrar, f.B_todas, f.Recortar}) b->setEnabled(true);  // songs exist
    // Minutos goes with Option4, and Segundo with Option6 below. Both fields start disabled, so a
    // case that selects neither option also checks that the second call does not enable them by
    // mistake.
    if (c.otros) {
        f.Option4->setValue(true);
        f.Minutos->setEnabled(true);
    }
    if (c.parada) {
        f.Option6->setValue(true);
        f.Segundo->setEnabled(true);
    }
    const std::vector<forms::Control*> swapped = {
        f.Go,      f.Borrar,  f.B_todas, f.Añadir,  f.Recortar, f.Option1, f.Option2,
        f.Option3, f.Option4, f.Option5, f.Option6, f.Check1,   f.Text1};
    const std::vector<forms::Control*> partial = {f.Cd, f.Lista, f.Salir};

    forms::AlternaControles(f, c.parcial);
    for (auto* control : swapped) EXPECT_FALSE(control->enabled());
    // In Recording mode the device, the list and Salir stay usable; in Whole mode they are
    // disabled along with the rest.
    for (auto* control : partial)
        EXPECT_EQ(control->enabled(), c.parcial == forms::BusyMode::Recording);
    EXPECT_FALSE(f.Minutos->enabled());  // disabled by the first call, or never enabled
    EXPECT_FALSE(f.Segundo->enabled());
    EXPECT_TRUE(f.Terminar->enabled() == false);  // Terminar is never swapped

    forms::AlternaControles(f, c.parcial);
    for (auto* control : swapped) EXPECT_TRUE(control->enabled());
    for (auto* control : partial) EXPECT_TRUE(control->enabled());
    // Each field comes back only if its option was selected: the "otros" case must end with
    // Minutos enabled and Segundo still disabled.
    EXPECT_EQ(f.Minutos->enabled(), c.otros);
    EXPECT_EQ(f.Segundo->enabled(), c.parada);
    EXPECT_TRUE(h.cd.enabled());
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ControlSwitch,
    ::testing::Values(SwitchCase{"calculating", forms::BusyMode::Whole, false, false},
                      SwitchCase{"otros", forms::BusyMode::Whole, true, false},
                      SwitchCase{"parada", forms::BusyMode::Whole, false, true},
                      SwitchCase{"recording", forms::BusyMode::Recording, true, true}),
    [](const auto& info) { return std::string(info.param.mode); });

TEST(MainWindow, ClosingSendsTheDeviceItsLastCommandsInOrder) {
    MainWindowHarness h;
    h.show();
    bool unloaded = false;
    QObject::connect(h.window.get(), &windows::MainWindow::unloaded, [&] { unloaded = true; });
    QTest::mouseClick(&h.widget<QPushButton>("Salir"), Qt::LeftButton);
    using cdaudio::Command;
    // Open comes from loading the window. The Stop and Close pair after it is sent twice during
    // the close, and the comparison fixes both the repetition and the order.
    const std::vector<Command> expected = {Command::Open, Command::Stop, Command::Close,
                                           Command::Stop, Command::Close};
    EXPECT_EQ(h.cd.commands, expected);
    EXPECT_TRUE(unloaded);
    EXPECT_FALSE(h.window->isVisible());
    h.window.reset();  // destroying it afterwards sends nothing more
    EXPECT_EQ(h.cd.commands, expected);
}

// A table that cannot be built stops the program, in every build type, naming the row.
TEST(MainControlsDeathTest, ARowThatCannotBeBuiltStopsWithItsName) {
    // The threadsafe style starts the test program afresh for each death check instead of
    // continuing from a bare fork, which matters when other threads may be running. The body up to
    // the check therefore runs again in the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    using C = windows::MainControls;
    // Go names Frame2 as its frame, but the row that makes Frame2 comes after it. Rows are built
    // in order, so a frame has to precede whatever lies in it.
    const windows::ControlRow frameNotMade[] = {
        {&C::Go, "Go", "&Calcular", &C::Frame2, {120, 360, 735, 255}},
        {&C::Frame2, "Frame2", " Estado ", nullptr, {120, 4680, 2775, 1095}}};
    // Both rows point at the member Label7 under different names. The message must carry the name
    // of the second row, Label8, since that is the one that cannot be built.
    const windows::ControlRow madeTwice[] = {
        {&C::Label7, "Label7", "", nullptr, {960, 360, 1695, 255}},
        {&C::Label7, "Label8", "", nullptr, {1150, 720, 1215, 255}}};
    const auto build = [](std::span<const windows::ControlRow> table) {
        QWidget window;
        C controls;
        windows::buildControls(window, table, controls);
    };
    // The statement runs in a child process, so the test goes on to the second table. The text is
    // a pattern looked for in what the child writes to its error output.
    EXPECT_DEATH(build(frameNotMade), "Control Go lies in a frame that no earlier row has made");
    EXPECT_DEATH(build(madeTwice), "Control Label8 is made twice");
}

// Checks the control without a device: each click is reported once, in order, and a click on a
// disabled button is not reported at all.
TEST(MediaControl, ReportsWhichButtonWasPressedAndShowsTheStatesItIsGiven) {
    windows::MediaControl control;
    control.resize(41, 165);
    control.show();
    std::vector<cdaudio::Button> presses;
    QObject::connect(&control, &windows::MediaControl::pressed,
                     [&](cdaudio::Button which) { presses.push_back(which); });
    using cdaudio::Button;
    for (Button which : {Button::Eject, Button::Play, Button::Stop, Button::Pause})
        QTest::mouseClick(&control.button(which), Qt::LeftButton);
    EXPECT_EQ(presses, (std::vector{Button::Eject, Button::Play, Button::Stop, Button::Pause}));
    presses.clear();
    control.setButtonEnabled(Button::Play, false);
    EXPECT_FALSE(control.button(Button::Play).isEnabled());
    EXPECT_TRUE(control.button(Button::Pause).isEnabled());
    QTest::mouseClick(&control.button(Button::Play), Qt::LeftButton);
    EXPECT_TRUE(presses.empty());
    // A state survives the whole control being disabled and enabled again.
    control.setEnabled(false);
    control.setEnabled(true);
    EXPECT_FALSE(control.button(Button::Play).isEnabled());
    EXPECT_TRUE(control.button(Button::Stop).isEnabled());
}

// Fixes the order the program relies on: the click signal, then the command, then Done. Each
// handler records the device's state at that moment, which shows whether the command had already
// run.
TEST(MediaControl, RaisesTheClickBeforeTheCommandAndDoneAfterIt) {
    doubles::FakeCdDevice cd;
    windows::MediaControl control;
    // The wiring works both ways: presses reach the device, and the enabled states written to the
    // device reach the buttons.
    windows::wireMediaControl(control, cd);
    control.resize(41, 165);
    control.show();
    QStringList events;
    QObject::connect(&cd, &cdaudio::CdDevice::PlayClick, [&] {
        // A count of 0 here proves that the handler ran before the play command; the check after
        // the click then finds one play.
        events << QStringLiteral("PlayClick, plays so far %1").arg(cd.plays.size());
    });
    QObject::connect(&cd, &cdaudio::CdDevice::StopClick,
                     [&] { events << QStringLiteral("StopClick, playing %1").arg(cd.playing()); });
    QObject::connect(&cd, &cdaudio::CdDevice::Done,
                     [&](int code) { events << QStringLiteral("Done %1").arg(code); });
    auto& play = control.button(cdaudio::Button::Play);
    auto& stop = control.button(cdaudio::Button::Stop);
    EXPECT_FALSE(play.isEnabled());  // states change only when the program writes them
    cd.setPlayEnabled(true);
    cd.setStopEnabled(true);
    EXPECT_TRUE(play.isEnabled());
    cd.setNotify(true);
    QTest::mouseClick(&play, Qt::LeftButton);
    EXPECT_EQ(cd.plays.size(), 1U);
    QTest::mouseClick(&stop, Qt::LeftButton);
    // Compared before the event loop runs, so a Done raised directly within the click would show
    // up here as an extra entry.
    EXPECT_EQ(events, (QStringList{"PlayClick, plays so far 0", "StopClick, playing 1"}));
    MainWindowHarness::settle();  // Done comes through the queue, after the click
    EXPECT_EQ(events.last(), QStringLiteral("Done 4"));
    // Disabling the device turns off both buttons, although each was enabled individually above.
    cd.setEnabled(false);
    EXPECT_FALSE(play.isEnabled());
    EXPECT_FALSE(stop.isEnabled());
}

// Writes through the form's grid interface and reads back through the view. Text goes to the
// current row and column, which stay put until set again, so the order of the calls decides which
// cell is filled.
TEST(PlanGrid, KeepsItsGuarantees) {
    MainWindowHarness h;
    forms::Grid& grid = *h.form().Enseña;
    auto& view = h.window->grid();
    grid.setRows(4);
    grid.setCols(3);
    EXPECT_EQ(grid.rows(), 4);
    grid.setRow(0);
    grid.setCol(1);
    grid.setText(QStringLiteral("Cara A"));
    grid.setRow(2);
    grid.setText(QStringLiteral("x"));  // column stays where it was set
    grid.setCol(0);
    // The leading spaces are part of the text and must come back untrimmed.
    grid.setText(QStringLiteral("        2"));
    EXPECT_EQ(view.cellText(0, 1), QStringLiteral("Cara A"));
    EXPECT_EQ(view.cellText(2, 1), QStringLiteral("x"));
    EXPECT_EQ(view.cellText(2, 0), QStringLiteral("        2"));
    EXPECT_EQ(view.cellText(1, 1), QString());
    grid.setColWidth(0, 495);
    grid.setColWidth(1, 400);
    grid.setRowHeight(1, 800);
    grid.setRows(10);
    grid.setCols(2);
    EXPECT_EQ(view.cornerPicture(), QStringLiteral("cassette"));  // set once at load, kept
    // The form's grid counts its heading row and column as 0, while the view's sections start
    // after them, so view column 0 is grid column 1: 400 twips / 15 = 26.67, rounded to 27.
    // Likewise view row 0 is grid row 1: 800 / 15 = 53.33, rounded to 53.
    EXPECT_EQ(view.columnWidth(0), 27);
    EXPECT_EQ(view.rowHeight(0), 53);
    grid.setVisible(true);
    grid.setVisible(false);
    grid.setVisible(true);
    // This cell has also outlived the change to 10 rows and 2 columns, as it lies within both
    // sizes.
    EXPECT_EQ(view.cellText(0, 1), QStringLiteral("Cara A"));  // hiding keeps the contents
}

TEST(MainWindow, Screenshot) {
    MainWindowHarness h;
    h.show();
    h.window->repaint();
    const QString path = h.screenshot(QStringLiteral("main_window_start"));
    // QImage is null when the file is missing or cannot be decoded, so this checks that a readable
    // picture was written, not what it shows.
    EXPECT_FALSE(QImage(path).isNull());
}

}  // namespace
