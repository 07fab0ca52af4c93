// Typed titles with the list's files: taken in the dialog, they are in the last list at
// once, and a window opened after a close brings them back into its tips and its plan.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include "list_window_support.h"
#include "lists/list_keeper.h"
#include "windows/titles_dialog.h"

namespace {

using support::ListWindow;

// Types an album, a song title and an artist for CD 2 through the modal titles dialog, then
// follows them into the list file, the list tip and the plan grid tip. A second window on the same
// temporary folder recovers the list and must show the same values. The folder and the locals
// declared ahead of the inner block are all that outlive the first window.
TEST(TitlesList, TypedTitlesAreInTheLastListAndComeBackAfterAClose) {
    QTemporaryDir folder;
    catalogue::DiscTitles typed;
    QString tip;
    QString gridTip;
    {
        ListWindow before(folder.path());
        before.show();
        before.makeList();
        ASSERT_TRUE(before.grid().isVisible());
        before.widget<QListWidget>("Lista").setCurrentRow(4);  // a song of CD 2
        // Queued before the trigger because the dialog is modal: its own event loop runs this
        // lambda, which fills the fields and accepts.
        QTimer::singleShot(0, [] {
            auto* d = qobject_cast<windows::TitlesDialog*>(QApplication::activeModalWidget());
            if (d == nullptr) return;
            d->albumEdit().setText(QStringLiteral("Segundo tecleado"));
            d->table().item(0, 1)->setText(QStringLiteral("Primera del dos"));
            d->table().item(0, 2)->setText(QStringLiteral("Peña"));
            d->accept();
        });
        before.widget<QAction>("TitulosDelDisco").trigger();
        before.settle();
        typed = before.state().typedTitles(2);
        ASSERT_EQ(typed.album, QStringLiteral("Segundo tecleado"));
        // Written when taken, not only at the close.
        QFile last(lists::lastListFiles(folder.path()).value(0));
        ASSERT_TRUE(last.open(QIODevice::ReadOnly));
        EXPECT_TRUE(QString::fromUtf8(last.readAll()).contains(QStringLiteral("Primera del dos")));
        // Item 3 is CD 2's first song, matching row 0 of the dialog's table; the selected row 4
        // only chose the disc.
        tip = before.widget<QListWidget>("Lista").item(3)->toolTip();
        EXPECT_TRUE(tip.startsWith(QStringLiteral("Primera del dos — Peña"))) << tip.toStdString();
        // The song's side and row depend on the plan, so both columns are searched from row 1.
        for (int r = 1; r < before.grid().rows() && gridTip.isEmpty(); ++r)
            for (int c = 1; c <= 2; ++c)
                if (before.grid().cellTip(r, c).startsWith(QStringLiteral("Primera del dos")))
                    gridTip = before.grid().cellTip(r, c);
        EXPECT_FALSE(gridTip.isEmpty());
    }

    ListWindow after(folder.path());
    after.show();
    after.keeper().Recuperar_Click();
    after.settle();
    EXPECT_EQ(after.state().typedTitles(2), typed);
    EXPECT_EQ(after.widget<QListWidget>("Lista").item(3)->toolTip(), tip);
    ASSERT_TRUE(after.grid().isVisible());
    bool found = false;
    // Compares the whole tip, wherever the recovered plan places the song.
    for (int r = 1; r < after.grid().rows(); ++r)
        for (int c = 1; c <= 2; ++c) found = found || after.grid().cellTip(r, c) == gridTip;
    EXPECT_TRUE(found) << gridTip.toStdString();
}

}  // namespace
