// "Títulos del disco…" on the song list's menu: the dialog as the user sees it, the typed
// titles in the list's and the plan's tips, on the card's PDF and in a list saved and
// opened again, and the look-up behind "Buscar en MusicBrainz" with every way it ends.
#include <gtest/gtest.h>

#include <QAction>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include "catalogue/disc_titles.h"
#include "catalogue/plan_inputs.h"
#include "lists/list_capture.h"
#include "support/main_window_harness.h"
#include "windows/card_dialog.h"
#include "windows/plan_grid.h"
#include "windows/titles_dialog.h"

namespace {

using catalogue::DiscTitles;
using catalogue::TrackTitles;
using doubles::FakeDisc;
using support::MainWindowHarness;
using windows::TitlesDialog;

void saveScreenshot(QWidget& widget, const QString& name) {
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    widget.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

void typeInto(QTableWidget& table, int row, int col, const QString& text) {
    QTableWidgetItem* item = table.item(row, col);
    ASSERT_NE(item, nullptr);
    item->setText(text);
}

class Titles : public ::testing::Test {
  protected:
    Titles() {
        h.importDisc(FakeDisc::fromSeconds({600, 500, 400, 700}));
        h.show();
    }

    windows::TitlesUi& ui() { return *h.window->subsystems().titles; }
    QAction& action() { return h.widget<QAction>("TitulosDelDisco"); }

    // Runs the menu item; the dialog that opens is handed to the check and then, unless
    // the check closed it, cancelled. False when no dialog opened.
    bool withDialog(const std::function<void(TitlesDialog&)>& check) {
        bool opened = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<TitlesDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) return;
            opened = true;
            check(*dialog);
            if (dialog->isVisible()) dialog->reject();
        });
        action().trigger();
        MainWindowHarness::settle();
        return opened;
    }

    QString lineTip(int line) { return h.controls().Lista->item(line)->toolTip(); }

    // The tip of the plan's cell that holds a song.
    QString gridTip(int song) {
        const catalogue::ProgramState& s = h.state();
        for (int k = 1; k <= s.NumCanciones; ++k) {
            if (s.Orden(k) != song) continue;
            return k <= s.NumCaraA ? h.window->grid().cellTip(k, 1)
                                   : h.window->grid().cellTip(k - s.NumCaraA, 2);
        }
        return QStringLiteral("<not planned>");
    }

    MainWindowHarness h;
};

TEST_F(Titles, TypedTitlesReachTheTipsTheCardAndASavedList) {
    // A window with no look-up: the button says why it cannot be pressed.
    ui().lookup = {};
    QListWidget& lista = *h.controls().Lista;
    lista.setCurrentRow(1);
    ASSERT_TRUE(withDialog([&](TitlesDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Títulos del Cd Nº 1"));
        auto* form = d.findChild<QFormLayout*>();
        ASSERT_NE(form, nullptr);
        auto label = [&](int row) {
            return qobject_cast<QLabel*>(form->itemAt(row, QFormLayout::LabelRole)->widget())
                ->text();
        };
        EXPECT_EQ(label(0), QStringLiteral("Álbum:"));
        EXPECT_EQ(label(1), QStringLiteral("Intérprete:"));
        QTableWidget& table = d.table();
        ASSERT_EQ(table.rowCount(), 4);
        QStringList headers;
        for (int c = 0; c < table.columnCount(); ++c)
            headers << table.horizontalHeaderItem(c)->text();
        EXPECT_EQ(headers, (QStringList{QStringLiteral("Pista"), QStringLiteral("Título"),
                                        QStringLiteral("Intérprete")}));
        EXPECT_EQ(table.item(3, 0)->text(), QStringLiteral("04"));
        EXPECT_FALSE(table.item(3, 0)->flags() & Qt::ItemIsEditable);
        EXPECT_TRUE(table.item(3, 1)->flags() & Qt::ItemIsEditable);
        EXPECT_EQ(d.searchButton().text(), QStringLiteral("Buscar en MusicBrainz"));
        EXPECT_EQ(d.acceptButton().text(), QStringLiteral("Aceptar"));
        EXPECT_EQ(d.cancelButton().text(), QStringLiteral("Cancelar"));
        EXPECT_FALSE(d.searchButton().isEnabled());
        EXPECT_FALSE(d.searchButton().toolTip().isEmpty());
        saveScreenshot(d, QStringLiteral("titles-dialog-empty"));

        d.albumEdit().setText(QStringLiteral("Cinta de prueba"));
        d.performerEdit().setText(QStringLiteral("Los Ñandúes"));
        typeInto(table, 1, 1, QStringLiteral("Canción dos"));
        typeInto(table, 2, 1, QStringLiteral("Tres"));
        typeInto(table, 2, 2, QStringLiteral("Otra Peña"));
        // The last one as a user types it: the keys open the cell, the click on "Aceptar"
        // takes what the cell holds.
        table.setCurrentCell(3, 1);
        QTest::keyClick(&table, 'C');
        auto* editor = table.findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, QStringLiteral("uatro"));
        saveScreenshot(d, QStringLiteral("titles-dialog-typed"));
        QTest::mouseClick(&d.acceptButton(), Qt::LeftButton);
    }));
    EXPECT_EQ(lineTip(1), QStringLiteral("Canción dos — Los Ñandúes (CD 1, pista 2, 08:20)"));
    EXPECT_EQ(lineTip(2), QStringLiteral("Tres — Otra Peña (CD 1, pista 3, 06:40)"));
    EXPECT_EQ(lineTip(0), QStringLiteral("Los Ñandúes (CD 1, pista 1, 10:00)"));
    EXPECT_EQ(lineTip(3), QStringLiteral("Cuatro — Los Ñandúes (CD 1, pista 4, 11:40)"));

    // The plan shows them, and titles changed while it is shown leave it current.
    h.controls().Go->click();
    MainWindowHarness::settle();
    ASSERT_TRUE(catalogue::planCurrent(h.window->context()));
    EXPECT_TRUE(gridTip(2).startsWith(QStringLiteral("Canción dos — Los Ñandúes")))
        << gridTip(2).toStdString();
    ASSERT_TRUE(withDialog([&](TitlesDialog& d) {
        EXPECT_EQ(d.table().item(1, 1)->text(), QStringLiteral("Canción dos"));
        typeInto(d.table(), 1, 1, QStringLiteral("Dos"));
        d.accept();
    }));
    EXPECT_TRUE(catalogue::planCurrent(h.window->context()));
    EXPECT_TRUE(gridTip(2).startsWith(QStringLiteral("Dos — Los Ñandúes")))
        << gridTip(2).toStdString();

    // Cancelar keeps what was there.
    ASSERT_TRUE(withDialog([&](TitlesDialog& d) {
        d.albumEdit().setText(QStringLiteral("Otro"));
        QTest::mouseClick(&d.cancelButton(), Qt::LeftButton);
    }));
    EXPECT_EQ(h.state().typedTitles(1).album, QStringLiteral("Cinta de prueba"));

    // The card: its default title is the typed album, and pdftotext finds every title.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("cinta.pdf"));
    {
        windows::CardDialog card(h.state(), windows::CardDialog::Purpose::SavePdf, h.boxes);
        EXPECT_EQ(card.titleEdit().text(), QStringLiteral("Cinta de prueba"));
        ASSERT_TRUE(card.saveTo(pdf));
    }
    if (!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        ASSERT_TRUE(text.waitForFinished(30000));
        const QString words = QString::fromUtf8(text.readAllStandardOutput()).simplified();
        for (const QString& expected :
             {QStringLiteral("Cinta de prueba"), QStringLiteral("Dos — Los Ñandúes"),
              QStringLiteral("Tres — Otra Peña")})
            EXPECT_TRUE(words.contains(expected))
                << expected.toStdString() << " in " << words.toStdString();
    }

    // The list as saved, opened in another window: the same titles in the same places.
    const lists::ReadOutcome read =
        lists::readList(lists::writeList(lists::captureList(h.window->context())));
    ASSERT_TRUE(read.list.has_value()) << read.refusal.toStdString();
    MainWindowHarness other;
    other.window->subsystems().restore->apply(*read.list);
    EXPECT_EQ(other.state().typedTitles(1), h.state().typedTitles(1));
    EXPECT_EQ(other.controls().Lista->item(1)->toolTip(), lineTip(1));
    EXPECT_EQ(other.controls().Lista->item(2)->toolTip(), lineTip(2));
    EXPECT_TRUE(catalogue::planCurrent(other.window->context()));
}

TEST_F(Titles, TheCdIsTheCurrentLinesOrTheOneChosen) {
    h.importDisc(FakeDisc::fromSeconds({300, 200}));
    h.state().discAlbums(2) = QStringLiteral("Segundo");
    QListWidget& lista = *h.controls().Lista;
    // The item sits below the list's own, enabled while the window has songs.
    auto& menu = support::child<QMenu>(lista, "listMenu");
    emit lista.customContextMenuRequested(QPoint(20, 20));
    ASSERT_TRUE(menu.isVisible());
    EXPECT_EQ(menu.actions().back(), &action());
    EXPECT_TRUE(action().isEnabled());
    saveScreenshot(menu, QStringLiteral("titles-list-menu"));
    menu.close();
    lista.setCurrentRow(4);
    QString title;
    EXPECT_TRUE(withDialog([&](TitlesDialog& d) { title = d.windowTitle(); }));
    EXPECT_EQ(title, QStringLiteral("Títulos del Cd Nº 2"));

    QStringList offered;
    int answer = 0;
    ui().choose = [&](const QString&, const QString&, const QStringList& lines) {
        offered = lines;
        return answer;
    };
    lista.setCurrentRow(-1);
    EXPECT_TRUE(withDialog([&](TitlesDialog& d) { title = d.windowTitle(); }));
    EXPECT_EQ(offered,
              (QStringList{QStringLiteral("Cd Nº 1"), QStringLiteral("Cd Nº 2 — Segundo")}));
    EXPECT_EQ(title, QStringLiteral("Títulos del Cd Nº 1"));
    answer = -1;
    EXPECT_FALSE(withDialog([](TitlesDialog&) {}));

    // An empty list, or a busy window, has no titles to type.
    h.controls().B_todas->click();
    emit menu.aboutToShow();
    EXPECT_FALSE(action().isEnabled());
    EXPECT_FALSE(withDialog([](TitlesDialog&) {}));
}

// A look-up that answers as it is told, and counts its calls.
struct FakeLookup {
    catalogue::TitlesAnswer answer;
    int calls = 0;
    std::vector<cdaudio::TrackInfo> toc;
    catalogue::TitlesLookup hook() {
        return [this](int cd, const std::vector<cdaudio::TrackInfo>& given) {
            ++calls;
            EXPECT_EQ(cd, 1);
            toc = given;
            return answer;
        };
    }
};

DiscTitles release(const QString& album, const QString& performer) {
    DiscTitles titles{album, performer, {}};
    for (int t = 1; t <= 4; ++t)
        titles.tracks.push_back({QStringLiteral("%1 %2").arg(album).arg(t), performer});
    return titles;
}

TEST_F(Titles, TheLookUpFillsTheTableAndAsksBeforeReplacingText) {
    FakeLookup lookup;
    ui().lookup = lookup.hook();
    const std::vector<cdaudio::TrackInfo> toc = {
        {0, 45000, true}, {45000, 37500, true}, {82500, 30000, true}, {112500, 52500, true}};
    std::vector<cdaudio::TrackInfo> disc;  // what the drive can read now
    ui().tocOf = [&disc](int) { return disc; };
    QStringList offered;
    int choice = 1;
    ui().choose = [&](const QString&, const QString&, const QStringList& lines) {
        offered = lines;
        return choice;
    };
    auto search = [&](const std::function<void(TitlesDialog&)>& before = {}) {
        DiscTitles result;
        EXPECT_TRUE(withDialog([&](TitlesDialog& d) {
            EXPECT_TRUE(d.searchButton().isEnabled());
            if (before) before(d);
            QTest::mouseClick(&d.searchButton(), Qt::LeftButton);
            result = d.titles();
            d.accept();
        }));
        return result;
    };

    // The disc cannot be read: the look-up is not asked.
    h.boxes.shown.clear();
    EXPECT_TRUE(search().isEmpty());
    EXPECT_EQ(lookup.calls, 0);
    ASSERT_EQ(h.boxes.shown.size(), 1U);
    EXPECT_TRUE(h.boxes.shown[0].text.contains(QStringLiteral("el Cd Nº 1 tiene que estar")));

    // Failures and an unknown disc: one box each, and the table as it was.
    disc = toc;
    for (const auto& [answer, says] :
         {std::pair{catalogue::TitlesAnswer{{}, QStringLiteral("No hay conexión con MusicBrainz.")},
                    QStringLiteral("No hay conexión con MusicBrainz.")},
          std::pair{catalogue::TitlesAnswer{},
                    QStringLiteral("MusicBrainz no conoce este disco")}}) {
        lookup.answer = answer;
        h.boxes.shown.clear();
        const DiscTitles after =
            search([](TitlesDialog& d) { d.albumEdit().setText(QStringLiteral("Mío")); });
        EXPECT_EQ(after, (DiscTitles{QStringLiteral("Mío"), {}, {}}));
        ASSERT_EQ(h.boxes.shown.size(), 1U);
        EXPECT_EQ(h.boxes.shown[0].text, says);
    }
    EXPECT_EQ(lookup.toc.size(), toc.size());
    // A look-up the user cancelled says nothing more.
    lookup.answer = {{{release(QStringLiteral("Uno"), QStringLiteral("Ana")), {}}}, {}, true};
    h.boxes.shown.clear();
    EXPECT_EQ(search(), (DiscTitles{QStringLiteral("Mío"), {}, {}}));
    EXPECT_TRUE(h.boxes.shown.empty());

    // One release, nothing typed: taken without a question.
    h.state().typedTitles(1) = {};
    lookup.answer = {{{release(QStringLiteral("Uno"), QStringLiteral("Ana")), {}}}, {}};
    h.boxes.shown.clear();
    EXPECT_EQ(search(), release(QStringLiteral("Uno"), QStringLiteral("Ana")));
    EXPECT_TRUE(h.boxes.shown.empty());
    EXPECT_EQ(h.state().typedTitles(1), release(QStringLiteral("Uno"), QStringLiteral("Ana")));

    // Two releases: the chooser names them; the one chosen would replace the typed
    // titles, so the user is asked. No keeps them, Yes takes the release.
    lookup.answer = {
        {{release(QStringLiteral("Dos"), QStringLiteral("Bea")), QStringLiteral("1994, GB, CD")},
         {release(QStringLiteral("Tres"), QStringLiteral("Coro")), {}}},
        {}};
    for (const forms::Answer said : {forms::Answer::No, forms::Answer::Yes}) {
        h.boxes.shown.clear();
        h.boxes.answer(said);
        const DiscTitles after = search();
        EXPECT_EQ(offered, (QStringList{QStringLiteral("Dos — Bea (1994, GB, CD; 4 pistas)"),
                                        QStringLiteral("Tres — Coro (4 pistas)")}));
        ASSERT_EQ(h.boxes.shown.size(), 1U);
        EXPECT_EQ(h.boxes.shown[0].style, forms::Style::YesNo);
        EXPECT_EQ(after, said == forms::Answer::Yes
                             ? release(QStringLiteral("Tres"), QStringLiteral("Coro"))
                             : release(QStringLiteral("Uno"), QStringLiteral("Ana")));
    }
    // A chooser closed without a choice changes nothing.
    choice = -1;
    h.boxes.shown.clear();
    EXPECT_EQ(search(), release(QStringLiteral("Tres"), QStringLiteral("Coro")));
    EXPECT_TRUE(h.boxes.shown.empty());
}

// A release's tracks go to the audio tracks: a disc whose first track is data takes them
// from its second on.
TEST_F(Titles, AReleaseSkipsTheDiscsDataTrack) {
    h.controls().B_todas->click();
    FakeDisc mixed = FakeDisc::fromSeconds({300, 200, 100});
    mixed.tracks[0].audio = false;
    h.importDisc(mixed);
    FakeLookup lookup;
    lookup.answer = {
        {{DiscTitles{
              QStringLiteral("A"), {}, {{QStringLiteral("Dos"), {}}, {QStringLiteral("Tres"), {}}}},
          {}}},
        {}};
    ui().lookup = lookup.hook();
    ui().tocOf = [](int) {
        return std::vector<cdaudio::TrackInfo>{
            {0, 22500, false}, {22500, 15000, true}, {37500, 7500, true}};
    };
    DiscTitles after;
    EXPECT_TRUE(withDialog([&](TitlesDialog& d) {
        ASSERT_EQ(d.table().rowCount(), 3);
        d.search();
        after = d.titles();
    }));
    EXPECT_EQ(after.tracks, (std::vector<TrackTitles>{
                                {}, {QStringLiteral("Dos"), {}}, {QStringLiteral("Tres"), {}}}));
}

}  // namespace
