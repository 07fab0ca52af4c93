// The cassette card from the plan grid: its context menu and Ctrl+P once a plan is shown,
// the dialog's default title and preview, and the PDF it saves.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTimer>

#include "card/card_layout.h"
#include "card/card_plan_support.h"
#include "doubles/scripted_message_boxes.h"
#include "support/full_disk.h"
#include "support/main_window_harness.h"
#include "support/spanish_only.h"
#include "windows/card_dialog.h"
#include "windows/plan_grid.h"

namespace {

using doubles::FakeDisc;
using support::MainWindowHarness;
using windows::CardDialog;

// Compared field by field, so one EXPECT_EQ on two vectors checks the text, state, shortcut,
// number and order of the entries together.
struct MenuEntry {
    QString text;
    bool enabled;
    QString shortcut;
    bool operator==(const MenuEntry&) const = default;
};

// Each test starts with one imported disc of four songs in a shown window, and with no plan until
// it calls calculate(). The album title set here is the one the dialog offers by default.
class CardTest : public ::testing::Test {
  protected:
    CardTest() {
        h.importDisc(FakeDisc::fromSeconds({600, 500, 400, 700}));
        h.state().discAlbums(1) = QStringLiteral("Éxitos del año");
        h.state().Canciones(2).title = QStringLiteral("Canción dos");
        h.state().Canciones(2).performer = QStringLiteral("Peña");
        h.show();
    }
    // The ASSERT leaves only this helper, not the test that called it, so a test goes on even when
    // the grid did not appear.
    void calculate() {
        QTest::mouseClick(&h.widget<QPushButton>("Go"), Qt::LeftButton);
        MainWindowHarness::settle();
        ASSERT_TRUE(h.window->grid().isVisible());
    }

    // The grid's context menu as it opens: its entries, then it is closed.
    std::vector<MenuEntry> contextMenu(const QString& screenshot = {}) {
        std::vector<MenuEntry> entries;
        // Queued before the signal is sent: if the menu runs its own event loop, the emit does not
        // return until the menu closes, so the reading and the closing have to happen from inside
        // that loop.
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            // With no menu open the entries stay empty, and the caller's comparison fails instead
            // of the test crashing.
            if (menu == nullptr) return;
            // The card's entries come first; other rooms' follow a separator.
            for (QAction* a : menu->actions()) {
                if (a->isSeparator()) break;
                entries.push_back({a->text(), a->isEnabled(), a->shortcut().toString()});
            }
            if (!screenshot.isEmpty()) save(*menu, screenshot);
            menu->close();
        });
        windows::PlanGrid& grid = h.window->grid();
        emit grid.customContextMenuRequested(QPoint(20, 20));
        MainWindowHarness::settle();
        return entries;
    }

    // Runs the action; what opens is handed to the check, then closed.
    bool withDialog(QAction& action, const std::function<void(CardDialog&)>& check) {
        bool opened = false;
        QTimer::singleShot(0, [&] {
            // The cast also gives null for a modal window of another kind, which then counts as
            // not opened.
            auto* dialog = qobject_cast<CardDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) return;
            opened = true;
            check(*dialog);
            // The check may have closed the dialog itself, as a successful save does. Otherwise it
            // is closed here, so that a modal loop ends and trigger() can return.
            if (dialog->isVisible()) dialog->reject();
        });
        // Triggering a disabled action does nothing. The queued check then finds no dialog and the
        // result is false, which is how the tests show that the card is out of reach.
        action.trigger();
        MainWindowHarness::settle();
        return opened;
    }

    // The result of saving is not looked at, so a screenshot that can't be written fails no test.
    static void save(QWidget& widget, const QString& name) {
        const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
        QDir().mkpath(dir);
        widget.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    QAction& action(const char* name) { return h.widget<QAction>(name); }

    MainWindowHarness h;
    // A fresh folder for each test, removed with its contents when the fixture goes.
    QTemporaryDir dir;
};

TEST_F(CardTest, MenuAndShortcutWaitForAPlan) {
    // Before a plan both entries are already in the menu, only disabled.
    const std::vector<MenuEntry> none = {
        {QStringLiteral("Imprimir carátula…"), false, QStringLiteral("Ctrl+P")},
        {QStringLiteral("Guardar carátula en PDF…"), false, QString()}};
    EXPECT_EQ(contextMenu(), none);
    EXPECT_FALSE(withDialog(action("ImprimirCaratula"), [](CardDialog&) {}));

    calculate();
    std::vector<MenuEntry> shown = none;
    // A plan changes nothing but the enabled state; the texts, the shortcut and the order must
    // stay the same.
    for (MenuEntry& entry : shown) entry.enabled = true;
    EXPECT_EQ(contextMenu(QStringLiteral("card-menu")), shown);

    // Ctrl+P reaches the card from wherever the focus is in the window.
    h.show();  // active again after the menu
    h.widget<QLineEdit>("Minutos").setFocus();
    bool opened = false;
    // withDialog() would trigger the action directly. Here the key press itself has to open the
    // dialog, so the check is queued by hand.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CardDialog*>(QApplication::activeModalWidget());
        opened = dialog != nullptr;
        if (dialog) dialog->reject();
    });
    // The key goes to the line edit that has the focus, not to the window, so the shortcut has to
    // work past a control that takes typing.
    QTest::keyClick(&h.widget<QLineEdit>("Minutos"), Qt::Key_P, Qt::ControlModifier);
    MainWindowHarness::settle();
    EXPECT_TRUE(opened);

    // A changed tape drops the plan, and the card with it.
    QTest::mouseClick(&h.widget<QRadioButton>("Option3"), Qt::LeftButton);
    MainWindowHarness::settle();
    EXPECT_EQ(contextMenu(), none);
    EXPECT_FALSE(withDialog(action("ImprimirCaratula"), [](CardDialog&) {}));
}

TEST_F(CardTest, DialogShowsThePlanAndSavesItsPdf) {
    calculate();
    const QString pdf = dir.filePath(QStringLiteral("cinta.pdf"));
    // Declared outside the check, as it is compared after the dialog has closed.
    QString suggested;
    EXPECT_TRUE(withDialog(action("GuardarCaratula"), [&](CardDialog& d) {
        EXPECT_EQ(d.titleEdit().text(), QStringLiteral("Éxitos del año"));
        EXPECT_TRUE(d.saveButton().isDefault());
        EXPECT_FALSE(d.printButton().isDefault());
        // Kept to compare with the preview after the title is edited: the same image again would
        // mean that the edit did not redraw the card.
        const QImage before = d.previewImage();
        EXPECT_FALSE(before.isNull());
        d.titleEdit().setText(QStringLiteral("Para el coche"));
        EXPECT_NE(d.previewImage(), before);
        save(d, QStringLiteral("card-dialog"));
        // Takes the place of a file dialog: it is handed the suggested name and returns the path
        // to save to, here one without an extension.
        d.setFileChooser([&](const QString& name) {
            suggested = name;
            return dir.filePath(QStringLiteral("cinta"));
        });
        QTest::mouseClick(&d.saveButton(), Qt::LeftButton);
        EXPECT_FALSE(d.isVisible());  // saved and closed
    }));
    // The suggestion follows the title as edited, not the album title the dialog opened with.
    EXPECT_EQ(suggested, QStringLiteral("Para el coche.pdf"));
    // ".pdf" is added to a name without it.
    ASSERT_TRUE(QFile::exists(pdf));
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5) == "%PDF-");

    // Every song of the plan is on the card, side A before side B.
    card::CardLayout layout;
    // The layout is copied out, as the dialog is closed by the time it is examined.
    withDialog(action("ImprimirCaratula"), [&](CardDialog& d) {
        EXPECT_TRUE(d.printButton().isDefault());
        layout = d.layout();
    });
    // Texts that begin with the disc number and a dot are the song keys; the four imported songs
    // must give four of them.
    QStringList keys;
    for (const card::CardText& t : layout.texts)
        if (t.text.startsWith(QStringLiteral("1·"))) keys << t.text;
    // Stops the test here, since the loop below reads keys[0] to keys[3].
    ASSERT_EQ(keys.size(), 4);
    const catalogue::ProgramState& s = h.state();
    // Orden(k) is the index of the song in place k of the plan, and Pista its track. If track 3
    // comes first, the first key must be "1·03". The fixed 0 is enough because the tracks stay
    // below 10.
    for (int k = 1; k <= 4; ++k)
        EXPECT_EQ(keys[k - 1],
                  QStringLiteral("1·0") + QString::number(s.Canciones(s.Orden(k)).Pista));
}

// The reason comes in words of ours, and the dialog stays for another try.
TEST_F(CardTest, AFileThatCannotBeWrittenIsToldInSpanish) {
    calculate();
    QString skip;
    const auto full = support::FullDisk::make(support::FullDisk::Way::SizeLimit, dir.path(), &skip);
    // A folder with the very name of the target, so that no file can be opened there.
    QDir(dir.path()).mkdir(QStringLiteral("ocupado.pdf"));
    // Each case gives the path to choose, the reason expected at the end of the message, and
    // whether the disk is filled before the save.
    const struct {
        const char* what;
        QString file;
        QString says;
        bool fill;
    } cases[] = {
        {"a folder gone", dir.filePath(QStringLiteral("no-hay/cinta.pdf")),
         QStringLiteral("la carpeta %1 ya no existe")
             .arg(QDir::toNativeSeparators(dir.filePath(QStringLiteral("no-hay")))),
         false},
        {"a folder in the file's place", dir.filePath(QStringLiteral("ocupado.pdf")),
         QStringLiteral("en su lugar hay una carpeta con el mismo nombre"), false},
        {"a full disk", dir.filePath(QStringLiteral("cinta.pdf")), full->reason(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied for each case, so that the count of one below means one message from this save.
        h.boxes.shown.clear();
        EXPECT_TRUE(withDialog(action("GuardarCaratula"), [&](CardDialog& d) {
            d.setFileChooser([&](const QString&) { return c.file; });
            // Filled just before the save and freed right after it, so that the rest of this case
            // has room to write again.
            if (c.fill) full->fill();
            QTest::mouseClick(&d.saveButton(), Qt::LeftButton);
            full->free();
            EXPECT_TRUE(d.isVisible());  // the dialog stays for another try
            // A failure here leaves only the check; withDialog() still closes the dialog and the
            // next case runs.
            ASSERT_EQ(h.boxes.texts().size(), 1);
            const QString text = h.boxes.texts()[0];
            EXPECT_EQ(text, QStringLiteral("No se ha podido guardar la carátula en %1: %2.")
                                .arg(QDir::toNativeSeparators(c.file), c.says));
            EXPECT_EQ(support::englishWord(text), QString()) << text.toStdString();
            // Giving up on the file name changes nothing.
            d.setFileChooser([](const QString&) { return QString(); });
            // An empty name is what a cancelled choice gives. The count of messages stays at one,
            // so nothing was tried and nothing reported.
            QTest::mouseClick(&d.saveButton(), Qt::LeftButton);
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(h.boxes.texts().size(), 1);
        }));
        // Holds after the full disk too: a save that broke off must leave no partial file behind.
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("cinta.pdf"))));
    }
}

}  // namespace

namespace {

// A card longer than one page: the preview shows every page, the first one whole, and
// scrolls to the rest.
TEST(CardPagesTest, APreviewOfTwoPagesScrolls) {
    // Declared before the dialog that is given it, so it is destroyed after it.
    doubles::ScriptedMessageBoxes boxes;
    const catalogue::ProgramState state = cardsupport::distinctTitlesPlan(60, 60, 45);
    CardDialog dialog(state, CardDialog::Purpose::SavePdf, boxes);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Laid out from the same state and title as the dialog's, to make sure that this plan really
    // needs two pages before the preview is judged.
    const card::CardLayout l =
        card::layOutCard(card::cardContent(state, dialog.titleEdit().text()));
    ASSERT_EQ(l.pages, 2);
    // Two pages, each taller than three quarters of the width, one above the other: an image 400
    // wide must be more than 600 high.
    EXPECT_GT(dialog.previewImage().height(), 2 * dialog.previewImage().width() * 3 / 4);
    auto* pages = dialog.findChild<QScrollArea*>(QStringLiteral("VistaCaratulaPaginas"));
    ASSERT_NE(pages, nullptr);
    // Half the image is one page. With 2 pixels of tolerance, an image 800 high needs a viewport
    // of at least 398.
    EXPECT_GE(pages->viewport()->height() + 2, dialog.previewImage().height() / 2);
    QDir().mkpath(QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots"));
    dialog.grab().save(QCoreApplication::applicationDirPath() +
                       QStringLiteral("/screenshots/card-two-pages.png"));
}

}  // namespace
