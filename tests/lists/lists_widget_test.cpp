// Lists through the window: a list brought back after a close is the list that was
// left, and records the same tape; the refusals change nothing; a list with songs is
// replaced only when the user agrees; the menu of Lista.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <iostream>
#include <optional>

#include "base/control_switch.h"
#include "doubles/scripted_file_dialogs.h"
#include "list_window_support.h"
#include "lists/list_capture.h"
#include "lists/list_keeper.h"
#include "plan/calculation_run.h"
#include "recording/recording_sequencer.h"
#include "support/full_disk.h"
#include "support/main_window_harness.h"
#include "support/plan_grid_drag.h"
#include "support/spanish_only.h"
#include "windows/plan_grid.h"

namespace {

using doubles::FakeDisc;
using support::Discs;
using support::ListWindow;

// Fixture for the tests that play several sessions on one account. Every test gets a fresh folder,
// and the windows it builds on that folder, one after the other, share nothing but the files
// there. A test therefore closes its first window, by ending a scope, before it looks at what the
// next one reads.
class Lists : public ::testing::Test {
  protected:
    // Outlives the windows, which are locals of the test bodies, so a window that writes while it
    // closes still finds its folder. It is removed with the fixture.
    QTemporaryDir folder;
};

// What the first window held is copied out to variables of the test, so the second window can be
// compared with it after the first is gone. The saved form, the visible texts and the plays of a
// whole recording are compared apart, since each could differ while the others agree.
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
        // Taken before the recording, so that the comparison is with the list as it was calculated
        // and not with whatever state a finished recording leaves.
        left = before.captured();
        ASSERT_TRUE(left.plan.has_value());
        lines = before.lines();
        summary = before.summary();
        grid = before.gridTexts();
        // Row 0 is the song that makeList trims. Its mark is checked here so that the later
        // comparison of the lines is known to cover a marked row.
        EXPECT_TRUE(lines[0].endsWith(QChar(0x00A4)));
        before.recordAll();
        plays = before.cd.plays;
        // Two discs give 4 + 3 songs and makeList deletes one, which leaves six, each played at
        // least once. Without this check two empty recordings would compare equal at the end.
        ASSERT_GE(plays.size(), 6U);
    }

    ListWindow after(folder.path());
    after.show();
    after.keeper().Recuperar_Click();
    after.settle();
    // The new window holds no songs and the folder holds one list, so there is nothing to ask and
    // nothing to choose: any box is a failure.
    EXPECT_TRUE(after.boxes.shown.empty())
        << after.boxes.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(after.captured() == left);
    EXPECT_EQ(after.lines(), lines);
    EXPECT_EQ(after.summary(), summary);
    EXPECT_EQ(after.gridTexts(), grid);
    EXPECT_TRUE(after.form().Enseña->visible());
    EXPECT_TRUE(after.cd.playEnabled());
    // The controls that depend on the settings have to follow them: the caption and the limit's
    // field go with Check1, which makeList clicked, and Segundo was enabled by hand there.
    EXPECT_EQ(after.widget<QCheckBox>("Check1").text(), QStringLiteral("&Hasta"));
    EXPECT_TRUE(after.form().Text1->visible());
    EXPECT_TRUE(after.form().Segundo->enabled());
    after.screenshot(QStringLiteral("lists-recovered"));

    after.recordAll();
    // Compares the number of plays, their order and every record, so a song played twice or from
    // another position fails here.
    EXPECT_EQ(after.cd.plays, plays);
}

// A list of discs of files keeps where each was; recovered in a run that does not hold
// them, it adds those still there, and names only the one that is gone, with its place.
TEST_F(Lists, ARecoveredListAddsItsDiscsWhereTheyStillAre) {
    // A folder apart from the one of the lists, so that the discs' places and the list files do
    // not mix.
    QTemporaryDir places;
    const QString first = places.filePath(QStringLiteral("Primero"));
    const QString second = places.filePath(QStringLiteral("Segundo"));
    ASSERT_TRUE(QDir().mkpath(first) && QDir().mkpath(second));
    {
        ListWindow before(folder.path());
        before.show();
        for (std::size_t d = 0; d < Discs.size(); ++d) {
            before.cd.insert(Discs[d]);
            // Set before the click, and changed on the next turn. The first disc must have kept
            // its own place by then, or both would be saved with the second one.
            before.cd.place = d == 0 ? first : second;
            before.widget<QPushButton>("Añadir").click();
        }
        const lists::SavedList saved = before.captured();
        ASSERT_EQ(saved.discs.size(), 2U);
        EXPECT_EQ(saved.discs[0].path, first);
        EXPECT_EQ(saved.discs[1].path, second);
    }
    // Done between the two sessions: the saved list still names this place, which no longer exists
    // when the new window reads it.
    ASSERT_TRUE(QDir(second).removeRecursively());
    ListWindow after(folder.path());
    // A changer that holds no disc at all, so both CDs of the list are missing until they are
    // added from their places. The next line gives what is found at the first place; the second
    // has no entry.
    after.cd.changerDiscs = std::vector<FakeDisc>{};
    after.cd.placedDiscs = {{first, Discs[0]}};
    after.show();
    after.keeper().Recuperar_Click();
    after.settle();
    // One attempt, for the first place: the recovery looks whether a place exists before it tries
    // to add the disc from it.
    EXPECT_EQ(after.cd.addedPlaces, QStringList{first}) << "a place that is gone is not tried";
    // The whole list of boxes is compared, so there is one box, and the first CD, added without
    // trouble, is not in it. The 3 tracks are those of the second disc.
    EXPECT_EQ(after.boxes.texts(),
              QStringList{QStringLiteral("Estos Cds de la lista no están entre los discos de esta "
                                         "sesión:\n\nCd Nº 2, 3 pistas (estaba en %1)\n\nLa "
                                         "lista no se podrá grabar entera hasta que los añadas "
                                         "con «Añadir discos…», en la ventana «Unidad de CD».")
                              .arg(second)});
    // The recovery must not blank the place it failed to find, as the next save would then lose it
    // for good.
    EXPECT_EQ(after.captured().discs[1].path, second) << "kept for when it is back";
}

// A run whose changer does not hold one of the list's CDs: the recovery says so at
// once, and the recording, when it comes to that CD, ends at its prompt.
TEST_F(Lists, ACdThisRunCannotHoldIsToldAtRecoveryAndEndsTheRecordingAtItsPrompt) {
    {
        ListWindow before(folder.path());
        before.makeList();
    }
    ListWindow after(folder.path());
    after.cd.changerDiscs = std::vector<FakeDisc>{Discs[0]};
    after.show();
    // Through the shortcut and not the method, so the key's way to the recovery is covered as
    // well. The chooser is not needed, with one list in the folder.
    QTest::keyClick(after.window.get(), Qt::Key_R, Qt::ControlModifier);
    const doubles::ShownBox told{
        QStringLiteral("Estos Cds de la lista no están entre los discos de esta sesión:\n\nCd "
                       "Nº 2, 3 pistas\n\nLa lista no se podrá grabar entera hasta que los "
                       "añadas con «Añadir discos…», en la ventana «Unidad de CD»."),
        forms::Style::Exclamation, QStringLiteral("Aviso")};
    EXPECT_EQ(after.boxes.shown, std::vector<doubles::ShownBox>{told});
    // The missing CD is a notice and not a refusal: the plan is brought back and Play can be
    // pressed, so that the part on the first disc can still be recorded.
    ASSERT_TRUE(after.cd.playEnabled());
    after.screenshot(QStringLiteral("lists-missing-disc"));

    // Drops the notice of the recovery, so that the checks below see the recording's boxes alone.
    after.boxes.shown.clear();
    // Every prompt is answered with the first disc, whichever was asked for. recordAll would put
    // in the right one, which this run is meant not to have, so its loop is written out here with
    // this answer.
    after.boxes.everyBox([&](const doubles::ShownBox&) { after.cd.insert(Discs[0]); });
    after.cd.insert(Discs[0]);
    after.cd.press(cdaudio::Button::Play);
    // The bound keeps a recording that never stops from hanging the test. Twenty is well over the
    // six songs of the list; a run that uses them all up fails at the check of EnMarcha.
    for (int i = 0; i < 20 && after.state().EnMarcha; ++i) {
        after.cd.finishPlay();
        after.settle();
        // The silence between songs waits on a timer. It is fired by hand, so the test does not
        // spend the 4 seconds of each one.
        if (after.form().Timer2->enabled()) {
            after.window->subsystems().sequencer->Timer2_Timer();
            after.settle();
        }
    }
    ASSERT_FALSE(after.boxes.shown.empty());
    EXPECT_EQ(after.boxes.shown.back().style, forms::Style::OkStop);
    EXPECT_TRUE(after.boxes.shown.back().text.startsWith(QStringLiteral("El Cd Nº 2 no está")));
    // The last box being the stop is not enough: the message of a finished recording must not have
    // come at any moment before it either.
    for (const doubles::ShownBox& box : after.boxes.shown)
        EXPECT_NE(box.text, QStringLiteral("La grabación ha terminado."));
    // After the stop the window has to be usable again: not running, with songs to be added and
    // Play ready for another try.
    EXPECT_FALSE(after.state().EnMarcha);
    EXPECT_TRUE(after.form().Añadir->enabled());
    EXPECT_TRUE(after.cd.playEnabled());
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
    // writeWhole returns the reason of a failure, so an empty string means that the file was
    // written.
    ASSERT_EQ(lists::writeWhole(path, lists::writeList(saved)), QString());

    ListWindow after(folder.path());
    after.dialogs.answer(path);
    after.keeper().Abrir_Click();
    // The disagreement costs the plan and nothing more: all the songs are taken in, and the user
    // can calculate again. Play stays off until then.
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
    // makeList may leave boxes of its own, and the count further down must be of the refusals
    // alone.
    w.boxes.shown.clear();

    // Bringing back what the window already holds shows no box: the count of three below has room
    // only for the three files.
    w.keeper().Recuperar_Click();  // the window's own list, unchanged
    EXPECT_TRUE(w.captured() == before);

    const QString newer = folder.filePath(QStringLiteral("nueva.json"));
    QByteArray bytes = lists::writeList(before);
    // The rest of the file stays a valid list, so the version is the only ground to refuse it. The
    // replacement depends on the exact text the writer gives; if that changes, nothing is
    // replaced, no box comes and the count below fails.
    bytes.replace("\"version\": 2", "\"version\": 7");
    ASSERT_EQ(lists::writeWhole(newer, bytes), QString());
    const QString truncated = folder.filePath(QStringLiteral("cortada.json"));
    // Cutting at 300 bytes ends the JSON in the middle, as a write broken off would.
    ASSERT_EQ(lists::writeWhole(truncated, lists::writeList(before).left(300)), QString());
    // The order here is the order of the boxes checked below: version, damage, missing file. The
    // third path is never created.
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
    // Puts the window in the state of a calculation directly, with no calculation running, so the
    // refusal does not depend on timing.
    forms::AlternaControles(w.form(), forms::BusyMode::Whole);
    w.keeper().Recuperar_Click();
    EXPECT_TRUE(w.boxes.shown.back().text.contains(QStringLiteral("mientras se calcula")));
    EXPECT_TRUE(w.captured() == before);
}

TEST_F(Lists, ANamedListIsSavedAndOpenedThroughTheMenu) {
    // Given without an extension on purpose: the save has to add .json, which is checked on the
    // disk and used to open the file.
    const QString named = folder.filePath(QStringLiteral("para-el-coche"));
    lists::SavedList saved;
    {
        ListWindow w(folder.path());
        w.show();
        w.makeList();
        saved = w.captured();
        auto& menu = support::child<QMenu>(w.widget<QListWidget>("Lista"), "listMenu");
        QStringList texts, tips;
        // The list's own items; other rooms' follow a separator.
        for (QAction* action : menu.actions()) {
            if (action->isSeparator()) break;
            texts << action->text();
            tips << action->toolTip();
        }
        EXPECT_EQ(texts, (QStringList{QStringLiteral("&Recuperar la última lista"),
                                      QStringLiteral("&Guardar lista como…"),
                                      QStringLiteral("&Abrir lista…")}));
        EXPECT_EQ(tips.mid(0, 3), (QStringList{QStringLiteral("Recuperar la última lista (Ctrl+R)"),
                                               QStringLiteral("Guardar lista como… (Ctrl+Shift+S)"),
                                               QStringLiteral("Abrir lista… (Ctrl+O)")}));
        // The right click opens the menu at the pointer.
        auto& lista = w.widget<QListWidget>("Lista");
        // The emit must return with the menu open. A slot that waited for the menu to close, as
        // exec() does, would hold the test here.
        emit lista.customContextMenuRequested(QPoint(20, 20));
        EXPECT_TRUE(menu.isVisible());
        const QString picture = w.screenshot(QStringLiteral("lists-menu"));
        menu.grab().save(picture);
        // Qt takes an open popup for the active window when it matches shortcuts, so Ctrl+Shift+S
        // would not reach the window while the menu is up.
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
    // The question is asked only when songs would be lost, so with two equal lists the cases below
    // would prove nothing.
    ASSERT_FALSE(mine == other);
    const doubles::ShownBox question{
        QStringLiteral("La lista actual se sustituirá por la que abres. ¿Continuar?"),
        forms::Style::YesNo, QStringLiteral("Aviso")};

    struct Case {
        const char* how;
        // Returns nothing, which the ASSERT_EQ inside the second case requires of the function it
        // stands in.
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
             // Writes over the window's own last list, so the file no longer matches what the
             // window shows. This comes after the Abrir case and is what the check behind the loop
             // reads back.
             ASSERT_EQ(lists::writeWhole(w.keeper().lastListPath(), lists::writeList(other)),
                       QString());
             QTest::keyClick(w.window.get(), Qt::Key_R, Qt::ControlModifier);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        w.boxes.shown.clear();
        // The answer is given before the list is opened, because the box comes up and is answered
        // within that call.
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
    // The other list was only added, never calculated, so it brings no plan and the plan of the
    // replaced list must not stay behind.
    EXPECT_FALSE(w.cd.playEnabled());

    // The list the window already holds loses nothing and is not asked about.
    cases[0].open();
    // The boxes were not cleared since the Yes, so a count still at one means that no second
    // question came.
    EXPECT_EQ(w.boxes.shown.size(), 1U);
    EXPECT_TRUE(w.captured() == other);
}

TEST_F(Lists, EveryChangeIsWrittenAndAnUntouchedWindowWritesNothing) {
    {
        // Opened and closed untouched. The scope ends before the folder is looked at, so a write
        // made while closing would be seen too.
        ListWindow w(folder.path());
        EXPECT_TRUE(QFileInfo(w.keeper().lastListPath())
                        .fileName()
                        .startsWith(QStringLiteral("ultima-lista-")));
        EXPECT_EQ(QFileInfo(w.keeper().lastListPath()).absolutePath(), folder.path());
    }
    EXPECT_TRUE(lists::lastListFiles(folder.path()).isEmpty());

    ListWindow w(folder.path());
    const QString last = w.keeper().lastListPath();
    // Reads the file again at every call, so each check sees what is on the disk right after the
    // change and not what the window believes it saved.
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
    // The calculation's outcome is saved once it has ended, so the window's pending work is let
    // through before the file is read.
    w.settle();
    EXPECT_TRUE(readBack()->plan.has_value());
    w.widget<QPushButton>("B_todas").click();
    // An emptied list is written as a list with no songs. Were the write skipped, the file would
    // still hold the four songs and their plan.
    EXPECT_TRUE(readBack()->songs.empty());
    EXPECT_FALSE(readBack()->plan.has_value());
}

// A running order by hand: the order dragged is written at once, comes back after a close
// and records as it was dragged; the plays follow it song by song.
TEST_F(Lists, AHandOrderComesBackAfterACloseAndRecordsAsDragged) {
    // The window's last list: the newest in the folder.
    const auto last = [this] { return lists::lastListFiles(folder.path()).value(0); };
    std::vector<std::int16_t> dragged;
    std::vector<doubles::PlayRecord> plays;
    QStringList grid;
    {
        ListWindow before(folder.path());
        before.show();
        before.makeList();
        const catalogue::ProgramState& s = before.state();
        // Both sides need two songs, or the drags below would have nowhere to go and the order
        // would stay as it was.
        ASSERT_GE(s.NumCanciones - s.NumCaraA, 2);
        ASSERT_GE(s.NumCaraA, 2);
        auto* byHand = before.window->findChild<QAction*>(QStringLiteral("OrdenAMano"));
        ASSERT_NE(byHand, nullptr);
        byHand->trigger();
        // The switch to an order by hand is a change like the others and is written at once,
        // before anything is dragged.
        EXPECT_EQ(lists::readListFile(last()).list->settings.order, catalogue::RunningOrder::AMano);
        const std::vector<std::int16_t> byDisc = lists::readListFile(last()).list->plan->Orden;
        ASSERT_EQ(support::dragSong(before.grid(), 1, 2, 1), 1);
        // Moves the first song of the second side to its end. With six songs and three on the
        // first side, it would go from place 1 to place 3.
        ASSERT_EQ(support::dragSong(before.grid(), 2, 1, s.NumCanciones - s.NumCaraA),
                  s.NumCanciones - s.NumCaraA);
        // Places count from 1 in Orden and from 0 in the vector, so dragged[0] is Orden(1). The
        // state is read through the reference taken before the drags, and shows the order after
        // them.
        for (int k = 1; k <= s.NumCanciones; ++k) dragged.push_back(s.Orden(k));
        // Without this, drags that did nothing would pass every comparison that follows.
        ASSERT_NE(dragged, byDisc);
        ASSERT_TRUE(lists::readListFile(last()).list->plan.has_value());
        EXPECT_EQ(lists::readListFile(last()).list->plan->Orden, dragged);
        grid = before.gridTexts();
        before.recordAll();
        plays = before.cd.plays;
        ASSERT_EQ(plays.size(), dragged.size());
        // Each play must start at the position of the song dragged to that place. The sizes were
        // made equal above, so the index holds for both vectors.
        for (std::size_t k = 0; k < dragged.size(); ++k)
            EXPECT_EQ(plays[k].from, s.Canciones(dragged[k]).PosicionMs) << k;
    }

    ListWindow after(folder.path());
    after.show();
    after.keeper().Recuperar_Click();
    after.settle();
    EXPECT_EQ(after.state().runningOrder, catalogue::RunningOrder::AMano);
    std::vector<std::int16_t> back;
    for (int k = 1; k <= after.state().NumCanciones; ++k) back.push_back(after.state().Orden(k));
    EXPECT_EQ(back, dragged);
    EXPECT_EQ(after.gridTexts(), grid);
    after.recordAll();
    EXPECT_EQ(after.cd.plays, plays);
}

// The disk fills while the user works: one "Aviso" with the reason, the list saved
// before kept whole through the changes after, which say nothing more, and the first
// change once there is space saves the list the window shows, silently.
void savesOnAFullDisk(support::FullDisk::Way way) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QString skip;
    // Gives nothing when this machine cannot stage that kind of full disk, with the reason in
    // skip. GTEST_SKIP then returns from this function, and the tests that call it do nothing
    // after it.
    const auto disk = support::FullDisk::make(way, folder.path(), &skip);
    if (!disk) GTEST_SKIP() << skip.toStdString();
    ListWindow w(folder.path());
    w.cd.insert(Discs[0]);
    w.widget<QPushButton>("Añadir").click();
    // The good save made while there was space: the file must stay equal to it through every
    // failed write.
    const lists::SavedList saved = w.captured();
    auto onDisk = [&] { return lists::readListFile(w.keeper().lastListPath()).list; };
    ASSERT_TRUE(onDisk() == saved);

    disk->fill();
    w.cd.insert(Discs[1]);
    w.widget<QPushButton>("Añadir").click();
    w.widget<QRadioButton>("Option3").click();
    w.widget<QListWidget>("Lista").setCurrentRow(0);
    w.widget<QPushButton>("Borrar").click();
    // Read while the disk is still full, to see the file as the failed writes left it. The space
    // is given back right after, before a failing ASSERT can return.
    const std::optional<lists::SavedList> kept = onDisk();
    disk->free();
    EXPECT_TRUE(kept == saved);
    // Three changes failed to be saved, the added disc, the tape and the deleted song, and only
    // the first is told.
    ASSERT_EQ(w.boxes.shown.size(), 1U) << w.boxes.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(w.boxes.shown[0].title, QStringLiteral("Aviso"));
    EXPECT_EQ(w.boxes.shown[0].style, forms::Style::Exclamation);
    EXPECT_TRUE(w.boxes.shown[0].text.contains(disk->reason() + QLatin1Char('.')))
        << w.boxes.shown[0].text.toStdString();

    w.widget<QRadioButton>("Option4").click();
    EXPECT_TRUE(onDisk() == w.captured());
    // 4 + 3 songs less the one deleted: the changes made while the disk was full are in this save,
    // and not just the new tape.
    EXPECT_EQ(onDisk()->songs.size(), 6U);
    EXPECT_EQ(w.boxes.shown.size(), 1U);
}

TEST(ListsFullDisk, OnATmpfsThatFills) {
    savesOnAFullDisk(support::FullDisk::Way::Tmpfs);
}

TEST(ListsFullDisk, PastTheFileSizeLimit) {
    savesOnAFullDisk(support::FullDisk::Way::SizeLimit);
}

// Every file error the lists can meet is told in words of ours, none of the libraries'.
TEST(ListsFileErrors, AreToldInSpanish) {
    struct Case {
        const char* what;
        // Sets the folder up for the window's list (the last list's folder) and returns
        // what the box is to say.
        std::function<QString(const QString& dir, QString& folder)> setUp;
        std::function<void(ListWindow& w, const QString& dir)> act;
    };
    // Adding songs is a change, so it makes the window write its last list; the cases that need
    // that write to fail share it.
    const auto addSongs = [](ListWindow& w, const QString&) {
        w.cd.insert(Discs[0]);
        w.widget<QPushButton>("Añadir").click();
    };
    // Kept outside the cases because setUp makes them, act uses them and the loop drops them once
    // the window is closed.
    std::unique_ptr<support::UnwritableFolder> unwritable;
    std::unique_ptr<support::FullDisk> full;
    const Case cases[] = {
        {"the last list where a folder of that name is",
         [](const QString& dir, QString& folder) {
             folder = dir;
             return QStringLiteral("en su lugar hay una carpeta con el mismo nombre");
         },
         [&](ListWindow& w, const QString& dir) {
             // The file's name is known only once the window exists, so the folder that blocks it
             // is made here and not in setUp.
             QDir().mkdir(w.keeper().lastListPath());
             addSongs(w, dir);
         }},
        {"the last list in a folder whose place a file takes",
         [](const QString& dir, QString& folder) {
             folder = QDir(dir).filePath(QStringLiteral("datos"));
             // Opening for writing creates an empty file where the folder should go; it is closed
             // when the lambda returns.
             QFile file(folder);
             (void)file.open(QIODevice::WriteOnly);
             return QStringLiteral("un archivo ocupa el lugar de la carpeta ") +
                    QDir::toNativeSeparators(folder);
         },
         addSongs},
        {"the last list in a folder that cannot be written",
         [&](const QString& dir, QString& folder) {
             folder = QDir(dir).filePath(QStringLiteral("cerrada"));
             unwritable = std::make_unique<support::UnwritableFolder>(folder);
             // An empty text tells the loop that the case cannot be staged on this machine.
             return unwritable->skip().isEmpty() ? unwritable->reason() : QString();
         },
         addSongs},
        {"the last list on a full disk",
         [&](const QString& dir, QString& folder) {
             folder = dir;
             QString skip;
             full = support::FullDisk::make(support::FullDisk::Way::SizeLimit, dir, &skip);
             return full->reason();
         },
         [&](ListWindow& w, const QString& dir) {
             full->fill();
             addSongs(w, dir);
             full->free();
         }},
        {"a named list where a folder of that name is",
         [](const QString& dir, QString& folder) {
             // The last list gets a folder of its own that can be written, so adding the songs
             // shows nothing and the one box comes from the named list.
             folder = QDir(dir).filePath(QStringLiteral("ultima"));
             QDir(dir).mkdir(QStringLiteral("cinta.json"));
             return QStringLiteral("en su lugar hay una carpeta con el mismo nombre");
         },
         [&](ListWindow& w, const QString& dir) {
             addSongs(w, dir);
             w.dialogs.answer(QDir(dir).filePath(QStringLiteral("cinta.json")));
             w.keeper().GuardarComo_Click();
         }},
        {"a folder opened as a list",
         [](const QString& dir, QString& folder) {
             folder = QDir(dir).filePath(QStringLiteral("ultima"));
             return QStringLiteral("No se puede abrir esta lista: es una carpeta, no un archivo.");
         },
         [](ListWindow& w, const QString& dir) {
             w.dialogs.answer(dir);
             w.keeper().Abrir_Click();
         }},
        {"a list file gone",
         [](const QString& dir, QString& folder) {
             folder = QDir(dir).filePath(QStringLiteral("ultima"));
             return QStringLiteral("No existe el archivo ") +
                    QDir::toNativeSeparators(QDir(dir).filePath(QStringLiteral("ida.json")));
         },
         [](ListWindow& w, const QString& dir) {
             w.dialogs.answer(QDir(dir).filePath(QStringLiteral("ida.json")));
             w.keeper().Abrir_Click();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        QString folder;
        const QString says = c.setUp(dir.path(), folder);
        // A case that cannot be staged is reported in the output and passed over, so that the
        // others still run.
        if (says.isEmpty()) {
            std::cout << "not on this machine: " << c.what << '\n';
            continue;
        }
        {
            // In a scope of its own, so the window is closed before the folder's restrictions are
            // dropped below.
            ListWindow w(folder);
            c.act(w, dir.path());
            ASSERT_EQ(w.boxes.shown.size(), 1U)
                << w.boxes.texts().join(QLatin1Char('|')).toStdString();
            const QString text = w.boxes.shown[0].text;
            EXPECT_TRUE(text.contains(says)) << text.toStdString();
            // Gives an English word found in the text, or an empty string if there is none; this
            // is how a message passed on from a library would show.
            EXPECT_EQ(support::englishWord(text), QString()) << text.toStdString();
        }
        // Dropped on every turn while dir still exists, as dir goes only at the end of the loop's
        // body. Left standing, they would reach into the next case.
        unwritable.reset();
        full.reset();
    }
}

}  // namespace

namespace {

// Fixture for what happens when the lists of several sessions gather in one folder. sessionWith
// leaves one such list behind, and the tests then open a new window on the same folder and look at
// the files and at what the chooser offers.
class LastLists : public ::testing::Test {
  protected:
    QTemporaryDir folder;
    // A window that adds a disc and closes, leaving its last list.
    void sessionWith(const doubles::FakeDisc& disc) {
        ListWindow w(folder.path());
        w.cd.insert(disc);
        w.widget<QPushButton>("Añadir").click();
    }
};

// The previous session's list stays: a new window writes a file of its own, and
// "Recuperar la última lista" offers both, the newer first.
TEST_F(LastLists, ANewWindowNeverWritesOverTheListOfAnother) {
    sessionWith(Discs[0]);
    const QStringList before = lists::lastListFiles(folder.path());
    ASSERT_EQ(before.size(), 1);

    ListWindow w(folder.path());
    w.cd.insert(Discs[1]);
    w.widget<QPushButton>("Añadir").click();
    const QStringList after = lists::lastListFiles(folder.path());
    ASSERT_EQ(after.size(), 2);
    EXPECT_EQ(after[0], w.keeper().lastListPath());
    EXPECT_EQ(after[1], before[0]);
    EXPECT_EQ(lists::readListFile(before[0]).list->songs.size(), 4U);

    // Index 1 is the older list, the four songs of the first session; index 0 is this window's
    // own. The Yes below is needed because the window's three songs would be lost.
    w.chooser.answer(1);
    w.boxes.answer(forms::Answer::Yes);
    w.keeper().Recuperar_Click();
    ASSERT_EQ(w.chooser.offered.size(), 1U);
    EXPECT_EQ(w.chooser.offered[0].lines.size(), 2);
    EXPECT_TRUE(w.chooser.offered[0].lines[0].endsWith(QStringLiteral("(esta ventana)")));
    EXPECT_EQ(w.state().NumCanciones, 4);
}

// Twelve lists of earlier sessions: a new window's first write keeps the ten newest
// lists, its own among them, and the chooser offers those ten.
TEST_F(LastLists, TheTenNewestAreKeptAndOffered) {
    sessionWith(Discs[0]);
    // A list written by the program itself, to be copied, so that the twelve old files are all
    // readable lists.
    const QString model = lists::lastListFiles(folder.path()).front();
    const QDateTime now = QDateTime::currentDateTime();
    QStringList old;
    for (int i = 0; i < 12; ++i) {
        const QString path =
            QDir(folder.path()).filePath(QStringLiteral("ultima-lista-viejo-%1.json").arg(i));
        ASSERT_TRUE(QFile::copy(model, path));
        QFile file(path);
        // ReadWrite keeps the content, where WriteOnly alone would empty the file. It has to be
        // open for its time to be set.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // The higher the number, the newer the file: 0 is 30 days old and 11 is 19 days old. The
        // order then comes from these times and not from when the copies were made.
        ASSERT_TRUE(file.setFileTime(now.addDays(-30 + i), QFileDevice::FileModificationTime));
        old << path;
    }
    // The model is newer than all the copies and would take one of the ten places.
    ASSERT_TRUE(QFile::remove(model));

    ListWindow w(folder.path());
    w.cd.insert(Discs[1]);
    w.widget<QPushButton>("Añadir").click();
    const QStringList kept = lists::lastListFiles(folder.path());
    ASSERT_EQ(kept.size(), 10);
    EXPECT_EQ(kept[0], w.keeper().lastListPath());
    // Thirteen lists less three: the window's own and the nine newest old ones, 3 to 11. Numbers
    // 0, 1 and 2 are removed.
    for (int i = 0; i < 12; ++i) EXPECT_EQ(kept.contains(old[i]), i >= 3) << i;

    // No choice made, as when the user closes the chooser. The offer can be counted without a list
    // being replaced.
    w.chooser.answer(-1);
    w.keeper().Recuperar_Click();
    ASSERT_EQ(w.chooser.offered.size(), 1U);
    EXPECT_EQ(w.chooser.offered[0].lines.size(), 10);
}

// Recovered with its disc at hand, a list whose song runs past its track is refused by
// that song's name, and the window keeps what it had.
TEST_F(LastLists, ASongPastItsTrackIsNamedWhenItsDiscIsGiven) {
    lists::SavedList list;
    {
        ListWindow w(folder.path());
        w.cd.insert(Discs[0]);
        w.widget<QPushButton>("Añadir").click();
        list = w.captured();
    }
    // The second song is the whole track of 455 seconds, so seven more make 462 and run past its
    // end. The file stays well formed; only the disc can show the error.
    list.songs[1].song.LongitudMs += 7000;
    const QString path = lists::lastListFiles(folder.path()).front();
    ASSERT_TRUE(lists::writeWhole(path, lists::writeList(list)).isEmpty());

    ListWindow w(folder.path());
    // With the disc at hand the songs can be measured against its tracks during the recovery.
    w.cd.changerDiscs = std::vector<FakeDisc>{Discs[0]};
    w.keeper().Recuperar_Click();
    ASSERT_EQ(w.boxes.shown.size(), 1U);
    EXPECT_EQ(w.boxes.shown[0].text,
              QStringLiteral("No se puede abrir esta lista: la canción del Cd Nº 1, pista 02 no "
                             "cabe en su pista del disco."));
    // The refusal is of the whole list: the three songs that do fit are not taken in either.
    EXPECT_EQ(w.state().NumCanciones, 0);
}

}  // namespace
