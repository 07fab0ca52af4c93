// The window by keyboard: the Tab order, the mnemonics, and a name for every control.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

#include "support/main_window_harness.h"

namespace {

using doubles::FakeDisc;
using support::MainWindowHarness;

// Follows the focus chain itself instead of pressing Tab, so controls that are disabled or hidden
// at the start are checked as well.
TEST(Keyboard, TabWalksTheControlsInTheFormsOrder) {
    MainWindowHarness h;
    const QStringList expected = {
        "Añadir",  "Salir",     "Lista",   "Option1",  "Option2", "Option3",  "Option4",
        "Minutos", "Option5",   "Option6", "Segundo",  "Check1",  "Text1",    "Borrar",
        "B_todas", "Recortar",  "Go",      "Terminar", "CdPlay",  "CdPause",  "CdStop",
        "CdEject", "Principio", "Final",   "Text2",    "Aceptar", "Cancerlar"};
    QStringList walked;
    QWidget* start = &h.widget<QWidget>("Añadir");
    QWidget* w = start;
    // The chain is a ring, so the walk ends when it comes back to its start. The test comes last
    // in the loop because the walk also begins there.
    do {
        // The chain also holds widgets that are not in the list; they are left out, and only the
        // order of the listed ones counts.
        if (expected.contains(w->objectName())) walked << w->objectName();
        w = w->nextInFocusChain();
    } while (w != start);
    EXPECT_EQ(walked, expected);
}

TEST(Keyboard, TabMovesTheFocusThroughWhatIsUsable) {
    MainWindowHarness h;
    h.show();
    h.widget<QWidget>("Añadir").setFocus(Qt::TabFocusReason);
    QStringList walked;
    // The focus is noted before each Tab, so the first name is the starting control and the place
    // reached by the sixth press is not checked.
    for (int i = 0; i < 6; ++i) {
        walked << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    // Disabled and hidden controls are passed over; of an option group only the
    // selected option takes the focus.
    EXPECT_EQ(walked, (QStringList{"Añadir", "Salir", "Lista", "Option2", "Option5", "Check1"}));
}

// A key pressed with Alt. A button pressed by its mnemonic clicks itself a moment
// later, as it shows itself pressed first, so the test waits that moment.
void alt(MainWindowHarness& h, Qt::Key key) {
    QTest::keyClick(h.window.get(), key, Qt::AltModifier);
    QTest::qWait(150);
    MainWindowHarness::settle();
}

TEST(Keyboard, MnemonicsPressTheirControls) {
    MainWindowHarness h;
    h.show();
    h.cd.insert(FakeDisc::fromSeconds({100, 200}));
    // Mnemonics work only in the active window; without this the key presses below would fail for
    // a reason of their own.
    ASSERT_EQ(QApplication::activeWindow(), h.window.get());
    alt(h, Qt::Key_A);
    EXPECT_EQ(h.state().NumCanciones, 2) << "Alt+A adds the disc";
    // The order of the keys matters. Option2 is the option selected at the start, so Alt+9 moves
    // away from it first and Alt+6 then has something to change. Alt+P comes before Alt+N for the
    // same reason, with Option5.
    alt(h, Qt::Key_9);
    EXPECT_TRUE(h.widget<QRadioButton>("Option3").isChecked());
    alt(h, Qt::Key_6);
    EXPECT_TRUE(h.widget<QRadioButton>("Option2").isChecked());
    alt(h, Qt::Key_O);
    EXPECT_TRUE(h.widget<QRadioButton>("Option4").isChecked());
    EXPECT_TRUE(h.widget<QLineEdit>("Minutos").isEnabled());
    alt(h, Qt::Key_4);
    EXPECT_TRUE(h.widget<QRadioButton>("Option1").isChecked());
    alt(h, Qt::Key_P);
    EXPECT_TRUE(h.widget<QRadioButton>("Option6").isChecked());
    alt(h, Qt::Key_N);
    EXPECT_TRUE(h.widget<QRadioButton>("Option5").isChecked());
    // Unchecking the box changes its caption, and its mnemonic with it, so the way back is Alt+H
    // and not Alt+T.
    alt(h, Qt::Key_T);
    EXPECT_FALSE(h.widget<QCheckBox>("Check1").isChecked());
    EXPECT_EQ(h.widget<QCheckBox>("Check1").text(), QStringLiteral("&Hasta"));
    alt(h, Qt::Key_H);
    EXPECT_TRUE(h.widget<QCheckBox>("Check1").isChecked());
    // Alt+B needs a selected line. It takes one of the two songs and leaves the other for Alt+D to
    // clear.
    h.widget<QListWidget>("Lista").setCurrentRow(0);
    alt(h, Qt::Key_B);
    EXPECT_EQ(h.state().NumCanciones, 1) << "Alt+B deletes the selected song";
    alt(h, Qt::Key_D);
    EXPECT_EQ(h.state().NumCanciones, 0) << "Alt+D empties the list";
    alt(h, Qt::Key_S);
    EXPECT_FALSE(h.window->isVisible()) << "Alt+S leaves";
}

TEST(Keyboard, NoTwoUsableControlsShareAMnemonic) {
    MainWindowHarness h;
    // Pairs that share a letter are never usable at the same time: each busy mode
    // disables one of them.
    const std::vector<std::pair<const char*, const char*>> sharing = {{"Check1", "Terminar"},
                                                                      {"Option6", "Principio"},
                                                                      {"Go", "Cancerlar"},
                                                                      {"Añadir", "Aceptar"}};
    // Compares the letter after the & without regard to case: "&Hasta" gives h. A pair that stops
    // sharing its letter fails here and should leave the list.
    for (const auto& [a, b] : sharing) {
        const QString ka = h.widget<QAbstractButton>(a).text();
        const QString kb = h.widget<QAbstractButton>(b).text();
        EXPECT_EQ(ka.at(ka.indexOf('&') + 1).toLower(), kb.at(kb.indexOf('&') + 1).toLower());
    }
    EXPECT_FALSE(h.widget<QAbstractButton>("Terminar").isEnabled());
    // isHidden() tells whether the frame itself is hidden. The window is never shown in this test,
    // so isVisible() would be false for every control in it.
    EXPECT_TRUE(h.widget<QWidget>("Frame5").isHidden());
}

TEST(Accessibility, EveryControlHasAName) {
    MainWindowHarness h;
    for (QWidget* w : h.window->findChildren<QWidget*>()) {
        const QString name = w->objectName();
        // Widgets that Qt makes for its own use have no object name or one beginning with qt_, and
        // are not checked.
        const bool ours = !name.isEmpty() && !name.startsWith(QLatin1String("qt_"));
        if (!ours) continue;
        // The kinds of control that must have a name, with two more picked by their object name.
        const bool speaks = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                            qobject_cast<QLabel*>(w) || qobject_cast<QListWidget*>(w) ||
                            name == QLatin1String("Cd") || name == QLatin1String("Enseña");
        if (!speaks) continue;
        // A label with text is read out by that text, so only an empty label goes on to the check
        // below.
        if (auto* label = qobject_cast<QLabel*>(w); label && !label->text().isEmpty()) {
            EXPECT_FALSE(w->accessibleName().isEmpty() && label->text().isEmpty())
                << name.toStdString();
            continue;
        }
        // accessibleName() returns only what was set on the widget, not its caption, so a button
        // with a text needs a name set as well.
        EXPECT_FALSE(w->accessibleName().isEmpty()) << name.toStdString();
    }
}

}  // namespace
