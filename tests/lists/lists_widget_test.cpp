// Lists through the window: a list brought back after a close is the list that was
// left, and records the same tape; the refusals change nothing; a list with songs is
// replaced only when the user agrees; the menu of Lista.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

#include "base/control_switch.h"
#include "doubles/scripted_file_dialogs.h"
#include "lists/list_capture.h"
#include "lists/list_keeper.h"
#include "plan/calculation_run.h"
#include "recording/recording_sequencer.h"
#include "support/main_window_harness.h"
#include "windows/plan_grid.h"

namespace {

using doubles::FakeDisc;
using support::MainWindowHarness;

const std::vector<FakeDisc> Discs = {FakeDisc::fromSeconds({610, 455, 380, 722}),
                                     FakeDisc::fromSeconds({540, 300, 815})};

// A window whose lists live in a folder of the test's own.
struct ListWindow : MainWindowHarness {
    explicit ListWindow(const QString& folder) {
        keeper().setFolder(folder);
        keeper().setDialogs(dialogs);
    }
    lists::ListKeeper& keeper() { return *window->subsystems().lists; }
    lists::SavedList captured() { return lists::captureList(window->context()); }
    QStringList lines() {
        QStringList all;
        for (int i = 0; i < form().Lista->listCount(); ++i) all << form().Lista->line(i);
        return all;
    }
    QStringList summary() {
        return {form().Label2->caption(), form().Label5->caption(), form().Label9->caption()};
    }
    QStringList gridTexts() {
        QStringList all;
        for (int r = 0; r < grid().rowCount(); ++r)
            for (int col = 0; col < grid().columnCount(); ++col) all << grid().item(r, col)->text();
        return all;
    }
    windows::PlanGrid& grid() { return window->grid(); }

    // The user's list: two discs, one song deleted, one trimmed, a 90-minute tape, a
    // silence of 4 s, a limit of 20 s, and a calculated plan.
    void makeList() {
        for (const FakeDisc& disc : Discs) {
            cd.insert(disc);
            widget<QPushButton>("Añadir").click();
        }
        auto& lista = widget<QListWidget>("Lista");
        lista.setCurrentRow(2);
        widget<QPushButton>("Borrar").click();
        lista.setCurrentRow(0);
        lista.item(0)->setSelected(true);
        widget<QPushButton>("Recortar").click();
        widget<QLineEdit>("Text2").setText(QStringLiteral("12"));
        boxes.answer(forms::Answer::Yes);
        widget<QPushButton>("Aceptar").click();
        widget<QRadioButton>("Option3").click();
        widget<QRadioButton>("Option6").click();
        form().Segundo->setEnabled(true);
        widget<QLineEdit>("Segundo").setText(QStringLiteral("4"));
        widget<QCheckBox>("Check1").click();
        widget<QLineEdit>("Text1").setText(QStringLiteral("20"));
        widget<QPushButton>("Go").click();
        settle();
    }

    // A whole recording: every prompt is answered by putting in the disc of the song the
    // plan is at, as the user would.
    void recordAll() {
        boxes.everyBox([this](const doubles::ShownBox&) {
            const catalogue::ProgramState& s = state();
            const int at = s.CancionActual == 0 ? 1 : s.CancionActual;
            if (at > s.NumCanciones) return;  // the recording's end
            cd.insert(Discs.at(static_cast<std::size_t>(s.Canciones(s.Orden(at)).NumCd - 1)));
        });
        cd.takeOut();
        cd.press(cdaudio::Button::Play);
        settle();
        for (int i = 0; i < 20 && state().EnMarcha; ++i) {
            cd.finishPlay();
            settle();
            // The silence between two songs ends at once.
            if (form().Timer2->enabled()) {
                window->subsystems().sequencer->Timer2_Timer();
                settle();
            }
        }
        boxes.everyBox({});
    }

    doubles::ScriptedFileDialogs dialogs;
};

class Lists : public ::testing::Test {
  protected:
    QTemporaryDir folder;
};

TEST_F(Lists, TheLastListComesBackAfterACloseAndRecordsTheSameTape) {
    std::vector<doubles::PlayRecord> plays;
    lists::SavedList left;
    QStringList lines, summary, grid;
    {
        ListWindow before(folder.path());
        before.show();
        before.makeList();
        ASSERT_TRUE(before.cd.playEnabled())
            << before.boxes.texts().join(QLatin1Char('|')).toStdString();
        left = before.captured();
        ASSERT_TRUE(left.plan.has_value());
        lines = before.lines();
        summary = before.summary();
        grid = before.gridTexts();
        EXPECT_TRUE(lines[0].endsWith(QChar(0x00A4)));
        before.recordAll();
        plays = before.cd.plays;
        ASSERT_GE(plays.size(), 6U);
    }

    ListWindow after(folder.path());
    after.show();
    after.keeper().Recuperar_Click();
    after.settle();
    EXPECT_TRUE(after.boxes.shown.empty())
        << after.boxes.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(after.captured() == left);
    EXPECT_EQ(after.lines(), lines);
    EXPECT_EQ(after.summary(), summary);
    EXPECT_EQ(after.gridTexts(), grid);
    EXPECT_TRUE(after.form().Enseña->visible());
    EXPECT_TRUE(after.cd.playEnabled());
    EXPECT_EQ(after.widget<QCheckBox>("Check1").text(), QStringLiteral("&Hasta"));
    EXPECT_TRUE(after.form().Text1->visible());
    EXPECT_TRUE(after.form().Segundo->enabled());
    after.screenshot(QStringLiteral("lists-recovered"));

    after.recordAll();
    EXPECT_EQ(after.cd.plays, plays);
}

TEST_F(Lists, APlanWhoseInputsDifferInTheWindowIsNotBroughtBack) {
    lists::SavedList saved;
    {
        ListWindow before(folder.path());
        before.makeList();
        saved = before.captured();
    }
    // The saved plan says it was made for a 60-minute tape.
    saved.plan->inputs.TiempoCaraA = 1800;
    saved.plan->inputs.tape = 2;
    const QString path = folder.filePath(QStringLiteral("otra.json"));
    ASSERT_EQ(lists::writeWhole(path, lists::writeList(saved)), QString());

    ListWindow after(folder.path());
    after.dialogs.answer(path);
    after.keeper().Abrir_Click();
    EXPECT_EQ(after.state().NumCanciones, static_cast<int>(saved.songs.size()));
    EXPECT_FALSE(after.captured().plan.has_value());
    EXPECT_FALSE(after.cd.playEnabled());
    EXPECT_FALSE(after.form().Enseña->visible());
}

TEST_F(Lists, RefusedFilesChangeNothing) {
    ListWindow w(folder.path());
    w.makeList();
    const lists::SavedList before = w.captured();
    const QStringList lines = w.lines();
    w.boxes.shown.clear();

    w.keeper().Recuperar_Click();  // the window's own list, unchanged
    EXPECT_TRUE(w.captured() == before);

    const QString newer = folder.filePath(QStringLiteral("nueva.json"));
    QByteArray bytes = lists::writeList(before);
    bytes.replace("\"version\": 2", "\"version\": 7");
    ASSERT_EQ(lists::writeWhole(newer, bytes), QString());
    const QString truncated = folder.filePath(QStringLiteral("cortada.json"));
    ASSERT_EQ(lists::writeWhole(truncated, lists::writeList(before).left(300)), QString());
    for (const QString& path : {newer, truncated, folder.filePath(QStringLiteral("no-hay.json"))}) {
        w.dialogs.answer(path);
        w.keeper().Abrir_Click();
        EXPECT_TRUE(w.captured() == before) << path.toStdString();
        EXPECT_EQ(w.lines(), lines);
        EXPECT_TRUE(w.cd.playEnabled());
    }
    ASSERT_EQ(w.boxes.shown.size(), 3U);
    EXPECT_TRUE(w.boxes.shown[0].text.contains(QStringLiteral("versión 7")));
    EXPECT_TRUE(w.boxes.shown[1].text.contains(QStringLiteral("dañado o incompleto")));
    EXPECT_TRUE(w.boxes.shown[2].text.startsWith(QStringLiteral("No existe el archivo")));

    // While a calculation holds the list, no list replaces it.
    w.dialogs.answer(newer);
    forms::AlternaControles(w.form(), forms::BusyMode::Whole);
    w.keeper().Recuperar_Click();
    EXPECT_TRUE(w.boxes.shown.back().text.contains(QStringLiteral("mientras se calcula")));
    EXPECT_TRUE(w.captured() == before);
}

TEST_F(Lists, ANamedListIsSavedAndOpenedThroughTheMenu) {
    const QString named = folder.filePath(QStringLiteral("para-el-coche"));
    lists::SavedList saved;
    {
        ListWindow w(folder.path());
        w.show();
        w.makeList();
        saved = w.captured();
        auto& menu = support::child<QMenu>(w.widget<QListWidget>("Lista"), "listMenu");
        QStringList texts, tips;
        for (QAction* action : menu.actions()) {
            texts << action->text();
            tips << action->toolTip();
        }
        EXPECT_EQ(texts, (QStringList{QStringLiteral("&Recuperar la última lista"),
                                      QStringLiteral("&Guardar lista como…"),
                                      QStringLiteral("&Abrir lista…")}));
        EXPECT_EQ(tips, (QStringList{QStringLiteral("Recuperar la última lista (Ctrl+R)"),
                                     QStringLiteral("Guardar lista como… (Ctrl+Shift+S)"),
                                     QStringLiteral("Abrir lista… (Ctrl+O)")}));
        // The right click opens the menu at the pointer.
        auto& lista = w.widget<QListWidget>("Lista");
        emit lista.customContextMenuRequested(QPoint(20, 20));
        EXPECT_TRUE(menu.isVisible());
        const QString picture = w.screenshot(QStringLiteral("lists-menu"));
        menu.grab().save(picture);
        menu.hide();

        w.dialogs.answer(named);
        QTest::keyClick(w.window.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        ASSERT_EQ(w.dialogs.titles, std::vector<QString>{QStringLiteral("Guardar lista como")});
        EXPECT_TRUE(QFile::exists(named + QStringLiteral(".json")));
    }
    ListWindow w(folder.path());
    w.show();
    w.dialogs.answer(named + QStringLiteral(".json"));
    QTest::keyClick(w.window.get(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_TRUE(w.captured() == saved);
    // The list opened is now the last list.
    EXPECT_TRUE(*lists::readListFile(w.keeper().lastListPath()).list == saved);
}

TEST_F(Lists, AListWithSongsIsReplacedOnlyWhenTheUserAgrees) {
    lists::SavedList other;
    {
        ListWindow w(QDir(folder.path()).filePath(QStringLiteral("otra-sesion")));
        w.cd.insert(Discs[1]);
        w.widget<QPushButton>("Añadir").click();
        other = w.captured();
    }
    const QString named = folder.filePath(QStringLiteral("otra.json"));
    ASSERT_EQ(lists::writeWhole(named, lists::writeList(other)), QString());

    ListWindow w(folder.path());
    w.show();
    w.makeList();
    const lists::SavedList mine = w.captured();
    const QStringList lines = w.lines();
    ASSERT_FALSE(mine == other);
    const doubles::ShownBox question{
        QStringLiteral("La lista actual se sustituirá por la que abres. ¿Continuar?"),
        forms::Style::YesNo, QStringLiteral("Aviso")};

    struct Case {
        const char* how;
        std::function<void()> open;
    };
    const Case cases[] = {
        {"Abrir lista",
         [&] {
             w.dialogs.answer(named);
             QTest::keyClick(w.window.get(), Qt::Key_O, Qt::ControlModifier);
         }},
        // The last list as another window of the program left it.
        {"Recuperar la última lista",
         [&] {
             ASSERT_EQ(lists::writeWhole(w.keeper().lastListPath(), lists::writeList(other)),
                       QString());
             QTest::keyClick(w.window.get(), Qt::Key_R, Qt::ControlModifier);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        w.boxes.shown.clear();
        w.boxes.answer(forms::Answer::No);
        c.open();
        EXPECT_EQ(w.boxes.shown, std::vector<doubles::ShownBox>{question});
        EXPECT_TRUE(w.captured() == mine);
        EXPECT_EQ(w.lines(), lines);
        EXPECT_TRUE(w.cd.playEnabled());
    }
    // A No writes nothing either: the last list is still the other window's.
    EXPECT_TRUE(*lists::readListFile(w.keeper().lastListPath()).list == other);

    w.boxes.shown.clear();
    w.boxes.answer(forms::Answer::Yes);
    cases[0].open();
    EXPECT_EQ(w.boxes.shown, std::vector<doubles::ShownBox>{question});
    EXPECT_TRUE(w.captured() == other);
    EXPECT_FALSE(w.cd.playEnabled());

    // The list the window already holds loses nothing and is not asked about.
    cases[0].open();
    EXPECT_EQ(w.boxes.shown.size(), 1U);
    EXPECT_TRUE(w.captured() == other);
}

TEST_F(Lists, EveryChangeIsWrittenAndAnUntouchedWindowWritesNothing) {
    const QString last = QDir(folder.path()).filePath(QStringLiteral("ultima-lista.json"));
    {
        ListWindow w(folder.path());
        EXPECT_EQ(w.keeper().lastListPath(), last);
    }
    EXPECT_FALSE(QFile::exists(last));

    ListWindow w(folder.path());
    auto readBack = [&] { return lists::readListFile(last).list; };
    w.cd.insert(Discs[0]);
    w.widget<QPushButton>("Añadir").click();
    ASSERT_TRUE(readBack().has_value());
    EXPECT_EQ(readBack()->songs.size(), 4U);
    w.widget<QRadioButton>("Option3").click();
    EXPECT_EQ(readBack()->settings.tape, 3);
    w.widget<QCheckBox>("Check1").click();
    EXPECT_FALSE(readBack()->settings.todas);
    w.widget<QPushButton>("Go").click();
    w.settle();
    EXPECT_TRUE(readBack()->plan.has_value());
    w.widget<QPushButton>("B_todas").click();
    EXPECT_TRUE(readBack()->songs.empty());
    EXPECT_FALSE(readBack()->plan.has_value());
}

}  // namespace
