// "Guardar las caras como audio…" from the plan grid: there only with a plan, the dialog's
// title from the card, and one box for each way it can end; the files themselves are the
// sides' suite's (tests/sides) and the recorded tape's (tests/app).
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QMessageBox>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTimer>

#include "card/card_content.h"
#include "cdaudio/disc_changer.h"
#include "doubles/tone_disc.h"
#include "support/main_window_harness.h"
#include "windows/levels_ui.h"
#include "windows/plan_grid.h"
#include "windows/sides_ui.h"

namespace {

using doubles::FakeDisc;
using doubles::ToneDisc;
using doubles::ToneTrack;
using support::MainWindowHarness;

class SidesTest : public ::testing::Test {
  protected:
    SidesTest() {
        changer.add(std::make_unique<ToneDisc>(
            std::vector<ToneTrack>{{75 * 6, -12.0}, {75 * 5, -14.0}}, QStringLiteral("Uno")));
        h.importDisc(FakeDisc::fromSeconds({6, 5}));
        h.window->subsystems().levels->changer = [this] { return &changer; };
        h.show();
    }
    ~SidesTest() override { windows::askSidesRequest = saved; }

    QAction& saveAction() { return h.widget<QAction>("GuardarCaras"); }

    // The grid's menu as it opens: whether it offers the item, and a picture of it.
    bool offered(const QString& picture = {}) {
        bool enabled = false;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr) return;
            for (QAction* a : menu->actions()) {
                if (a->objectName() == QStringLiteral("GuardarCaras")) enabled = a->isEnabled();
            }
            if (!picture.isEmpty()) save(*menu, picture);
            menu->close();
        });
        emit h.window->grid().customContextMenuRequested(QPoint(20, 20));
        MainWindowHarness::settle();
        return enabled;
    }

    static void save(QWidget& widget, const QString& name) {
        const QString folder =
            QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
        QDir().mkpath(folder);
        widget.grab().save(folder + QStringLiteral("/sides-") + name + QStringLiteral(".png"));
    }

    // The box the export ended with, as the real one looks.
    void saveBox(const QString& name) {
        const doubles::ShownBox& shown = h.boxes.shown.back();
        QMessageBox box(shown.style == forms::Style::Exclamation ? QMessageBox::Warning
                                                                 : QMessageBox::Information,
                        shown.title, shown.text, QMessageBox::NoButton, h.window.get());
        // The buttons the program's boxes have.
        if (shown.style == forms::Style::YesNo) {
            box.addButton(QStringLiteral("&Sí"), QMessageBox::YesRole);
            box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
        } else {
            box.addButton(QStringLiteral("Aceptar"), QMessageBox::AcceptRole);
        }
        box.show();
        MainWindowHarness::settle();
        save(box, name);
    }

    QTemporaryDir dir;
    cdaudio::DiscChanger changer;
    MainWindowHarness h;
    decltype(windows::askSidesRequest) saved = windows::askSidesRequest;
};

TEST_F(SidesTest, OfferedWithAPlanAndEndingInOneBoxEachWay) {
    EXPECT_FALSE(offered());
    QTest::mouseClick(&h.widget<QPushButton>("Go"), Qt::LeftButton);
    MainWindowHarness::settle();
    ASSERT_TRUE(h.window->grid().isVisible());
    EXPECT_TRUE(offered(QStringLiteral("menu")));

    struct EndCase {
        const char* name;
        QString folder;
        bool cancel;
        QString says;
        forms::Style style;
    };
    const QString folder = dir.filePath(QStringLiteral("caras"));
    QDir().mkpath(folder);
    {
        QFile file(dir.filePath(QStringLiteral("archivo")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const EndCase cases[] = {
        {"written", folder, false, QStringLiteral("Se han guardado las caras en la carpeta"),
         forms::Style::Information},
        {"cancelled", folder, true,
         QStringLiteral("Has cancelado la exportación: no se ha guardado ninguna cara."),
         forms::Style::Information},
        // A folder typed that is not there yet is made.
        {"a new folder", dir.filePath(QStringLiteral("nueva/caras")), false,
         QStringLiteral("Se han guardado las caras en la carpeta"), forms::Style::Information},
        {"a file for a folder", dir.filePath(QStringLiteral("archivo")), false,
         QStringLiteral("No se han guardado las caras. «%1» es un archivo, no una carpeta.")
             .arg(dir.filePath(QStringLiteral("archivo"))),
         forms::Style::Exclamation},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        QString suggestedTitle;
        windows::askSidesRequest = [&](windows::MainWindow&, const sides::ExportRequest& s) {
            suggestedTitle = s.title;
            return std::optional<sides::ExportRequest>({c.folder, s.title, sides::Format::Wav});
        };
        if (c.cancel) {
            QTimer::singleShot(0, [] {
                for (QWidget* w : QApplication::topLevelWidgets()) {
                    if (auto* p = qobject_cast<QProgressDialog*>(w); p && p->isVisible()) {
                        save(*p, QStringLiteral("progress"));
                        p->cancel();
                    }
                }
            });
        }
        const std::size_t before = h.boxes.shown.size();
        // The files of the export before are in the way: the user is asked first.
        const bool inTheWay = c.folder == folder && !QDir(folder).isEmpty();
        if (inTheWay) h.boxes.answer(forms::Answer::Yes);
        saveAction().trigger();
        ASSERT_EQ(h.boxes.shown.size(), before + (inTheWay ? 2 : 1));
        if (inTheWay) {
            EXPECT_TRUE(
                h.boxes.shown[before].text.startsWith(QStringLiteral("En la carpeta ya hay")));
            EXPECT_EQ(h.boxes.shown[before].style, forms::Style::YesNo);
        }
        EXPECT_TRUE(h.boxes.shown.back().text.startsWith(c.says))
            << h.boxes.shown.back().text.toStdString();
        EXPECT_EQ(h.boxes.shown.back().style, c.style);
        EXPECT_EQ(h.boxes.shown.back().title, QStringLiteral("Guardar las caras"));
        EXPECT_EQ(suggestedTitle, card::defaultCardTitle(h.window->state()));
        saveBox(QString::fromUtf8(c.name));
        if (!c.cancel) continue;
        // Both songs fit on side A: one side, its cue sheet, as the export before left them.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2)
            << "a cancel leaves the sides written before as they were";
    }

    // "No" to replacing them: nothing more is asked or written.
    windows::askSidesRequest = [&](windows::MainWindow&, const sides::ExportRequest& s) {
        return std::optional<sides::ExportRequest>({folder, s.title, sides::Format::Wav});
    };
    const std::size_t before = h.boxes.shown.size();
    h.boxes.answer(forms::Answer::No);
    saveAction().trigger();
    ASSERT_EQ(h.boxes.shown.size(), before + 1);
    EXPECT_EQ(h.boxes.shown.back().style, forms::Style::YesNo);
    saveBox(QStringLiteral("replace"));
}

// The dialog offers the folder the sides last went to in this run, made where it was
// missing.
TEST_F(SidesTest, TheDialogOffersTheLastFolder) {
    QTest::mouseClick(&h.widget<QPushButton>("Go"), Qt::LeftButton);
    MainWindowHarness::settle();
    const QString folder = dir.filePath(QStringLiteral("cintas/coche"));
    windows::askSidesRequest = [&](windows::MainWindow&, const sides::ExportRequest& s) {
        return std::optional<sides::ExportRequest>({folder, s.title, sides::Format::Wav});
    };
    saveAction().trigger();
    ASSERT_TRUE(h.boxes.shown.back().text.startsWith(
        QStringLiteral("Se han guardado las caras en la carpeta")))
        << h.boxes.shown.back().text.toStdString();
    windows::SidesDialog dialog({{}, QStringLiteral("Uno"), sides::Format::Flac}, h.window.get());
    dialog.show();
    MainWindowHarness::settle();
    save(dialog, QStringLiteral("dialog-last-folder"));
    EXPECT_EQ(dialog.request().folder, folder);
}

// A title too long for a file name, as the dialog takes it: the names are cut, the box
// names the files written.
TEST_F(SidesTest, ATitleTooLongForAFileNameIsCutInTheNames) {
    QTest::mouseClick(&h.widget<QPushButton>("Go"), Qt::LeftButton);
    MainWindowHarness::settle();
    const QString folder = dir.filePath(QStringLiteral("largas"));
    const QString title = QStringList(5, QStringLiteral("Grandes éxitos de una época que no "
                                                        "vuelve, edición ampliada y remasterizada"))
                              .join(QStringLiteral(" · "));
    windows::askSidesRequest = [&](windows::MainWindow&, const sides::ExportRequest&) {
        return std::optional<sides::ExportRequest>({folder, title, sides::Format::Flac});
    };
    saveAction().trigger();
    ASSERT_TRUE(h.boxes.shown.back().text.startsWith(
        QStringLiteral("Se han guardado las caras en la carpeta")))
        << h.boxes.shown.back().text.toStdString();
    saveBox(QStringLiteral("long-title"));
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    ASSERT_EQ(names.size(), 2);  // both songs on side A: its file and cue sheet
    for (const QString& name : names) {
        EXPECT_LE(QFile::encodeName(name).size(), 255);
        EXPECT_TRUE(name.contains(QStringLiteral("… - Cara A."))) << name.toStdString();
        EXPECT_TRUE(h.boxes.shown.back().text.contains(name));
    }
}

}  // namespace
