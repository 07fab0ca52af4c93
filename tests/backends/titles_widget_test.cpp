// Titles from the discs themselves into the window: the CD-Text of a disc image and the
// cue sheet of a rip, through the real device, the import, the song list's tips, a
// delete and a trim, the plan grid and the drive window's names.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QTreeWidget>
#include <memory>

#include "backends/device_factory.h"
#include "backends_support.h"
#include "catalogue/song_deletion.h"
#include "catalogue/track_import.h"
#include "doubles/disc_image.h"
#include "doubles/scripted_message_boxes.h"
#include "doubles/virtual_time.h"
#include "plan/plan_presentation.h"
#include "support/find_widget.h"
#include "support/qt_printers.h"
#include "windows/drive_window.h"
#include "windows/main_window.h"
#include "windows/plan_grid.h"
#include "windows/subsystems.h"

namespace {

using cdaudio::testing::DiscImage;

constexpr int Frames = cdaudio::SampleRate;  // a second

// Disc 1: an image with CD-Text (ISO-8859-1, as cdrdao keeps it), tracks of 4, 3 and 2 s;
// its third track has no title. Disc 2: a rip of two tracks (3 s and 2 s) in one WAV with
// a UTF-8 cue sheet whose titles no 8-bit encoding holds.
const QString ImageAlbum = QStringLiteral("Canciones de España");
const QByteArray RipSheet =
    "PERFORMER \"坂本 & Björk\"\n"
    "TITLE \"東京の夜\"\n"
    "FILE \"rip.wav\" WAVE\n"
    "  TRACK 01 AUDIO\n"
    "    TITLE \"夜明け\"\n"
    "    INDEX 01 00:00:00\n"
    "  TRACK 02 AUDIO\n"
    "    TITLE \"Ñandú\"\n"
    "    PERFORMER \"Zoë\"\n"
    "    INDEX 01 00:03:00\n";

// Pictures for people to look at, in the build tree.
QString screenshotPath(const QString& name) {
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name + QStringLiteral(".png");
}

class Titles : public ::testing::Test {
  protected:
    void SetUp() override {
        const DiscImage image = DiscImage::audio({300, 225, 150});
        const cdaudio::DiscTexts texts{ImageAlbum,
                                       {{QStringLiteral("Mañana"), QStringLiteral("José Pérez")},
                                        {QStringLiteral("Canción del olvido"), QString()}}};
        const QString toc = image.writeToc(dir.path(), QStringLiteral("titulos"), texts,
                                           QStringLiteral("Niños Cantores"));
        ASSERT_FALSE(toc.isEmpty());
        const QString wav = dir.filePath(QStringLiteral("rip.wav"));
        ASSERT_TRUE(cdaudio::testing::writeSound(wav, SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                                                 cdaudio::SampleRate, 2,
                                                 cdaudio::testing::testSamples(5 * Frames, 2, 1)));
        const QString cue = dir.filePath(QStringLiteral("rip.cue"));
        ASSERT_TRUE(cdaudio::testing::writeText(cue, RipSheet));

        cdaudio::DeviceRequest request;
        request.drives = {toc, cue};
        request.timeOnlyPlayer = true;
        cdaudio::DeviceSetup setup = cdaudio::createDevice(request);
        ASSERT_NE(setup.device, nullptr) << setup.error.toStdString();
        device = std::move(setup.device);
        window = std::make_unique<windows::MainWindow>(
            windows::MainWindowServices{*device, boxes, clock, yielder});
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        for (int disc = 0; disc < 2; ++disc) {
            device->changer().insert(disc);
            window->subsystems().import->Añadir_Click();
        }
    }

    QListWidget& lista() { return support::child<QListWidget>(*window, "Lista"); }
    QStringList tips() {
        QStringList all;
        for (int i = 0; i < lista().count(); ++i) all << lista().item(i)->toolTip();
        return all;
    }
    void settle() {
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }
    void click(const char* name) {
        QTest::mouseClick(&support::child<QPushButton>(*window, name), Qt::LeftButton);
        settle();
    }

    QTemporaryDir dir;
    doubles::ScriptedMessageBoxes boxes;
    doubles::VirtualTimeOfDay clock;
    doubles::CountingYielder yielder;
    std::unique_ptr<cdaudio::CdAudioDevice> device;
    std::unique_ptr<windows::MainWindow> window;
};

const QStringList ImportedTips = {
    QStringLiteral("Mañana — José Pérez (CD 1, pista 1, 00:04)"),
    QStringLiteral("Canción del olvido — Niños Cantores (CD 1, pista 2, 00:03)"),
    QStringLiteral("Niños Cantores (CD 1, pista 3, 00:02)"),
    QStringLiteral("夜明け — 坂本 & Björk (CD 2, pista 1, 00:03)"),
    QStringLiteral("Ñandú — Zoë (CD 2, pista 2, 00:02)"),
};

TEST_F(Titles, EachLineTipsItsTitleAndEachSongKeepsIt) {
    ASSERT_EQ(lista().count(), 5);
    EXPECT_EQ(tips(), ImportedTips);
    const catalogue::ProgramState& s = window->state();
    EXPECT_EQ(s.discAlbums(1), ImageAlbum);
    EXPECT_EQ(s.discAlbums(2), QStringLiteral("東京の夜"));
    EXPECT_EQ(s.Canciones(4).title, QStringLiteral("夜明け"));
    EXPECT_EQ(s.Canciones(4).performer, QStringLiteral("坂本 & Björk"));
    EXPECT_TRUE(s.Canciones(3).title.isEmpty());

    // The tip as the user sees it, resting on the line of a CJK title.
    const QRect line = lista().visualItemRect(lista().item(3));
    QToolTip::showText(lista().viewport()->mapToGlobal(line.center()), lista().item(3)->toolTip(),
                       lista().viewport());
    settle();
    QWidget* tip = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->inherits("QTipLabel") && top->isVisible()) tip = top;
    }
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(tip->grab().save(screenshotPath(QStringLiteral("list_tip_titles"))));
    EXPECT_TRUE(window->grab().save(screenshotPath(QStringLiteral("main_window_titles"))));
    QToolTip::hideText();
}

// The tip names the song's present length, and goes with its line through a delete.
TEST_F(Titles, ADeleteAndATrimKeepEveryTipWithItsSong) {
    lista().setCurrentRow(1, QItemSelectionModel::ClearAndSelect);
    lista().setCurrentRow(3, QItemSelectionModel::Select);
    window->subsystems().deletion->Borrar_Click();
    EXPECT_EQ(tips(), (QStringList{ImportedTips[0], ImportedTips[2], ImportedTips[4]}));
    EXPECT_EQ(window->state().Canciones(2).performer, QStringLiteral("Niños Cantores"));
    EXPECT_EQ(window->state().Canciones(3).title, QStringLiteral("Ñandú"));

    lista().setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
    click("Recortar");
    ASSERT_FALSE(support::child<QGroupBox>(*window, "Frame5").isHidden());
    QTest::keyClicks(&support::child<QLineEdit>(*window, "Text2"), QStringLiteral("1.5"));
    boxes.answer(forms::Answer::Yes);
    click("Aceptar");
    // 4 s less 1.5 s is 2.5 s, rounded to the even 2.
    EXPECT_EQ(tips(), (QStringList{QStringLiteral("Mañana — José Pérez (CD 1, pista 1, 00:02)"),
                                   ImportedTips[2], ImportedTips[4]}));
}

TEST_F(Titles, PlanGridCellsTipTheirSongs) {
    catalogue::ProgramState& s = window->state();
    s.NumCaraA = 2;
    s.Orden(1) = 5;
    s.Orden(2) = 1;
    window->form().Enseña->setVisible(true);
    window->subsystems().presentation->MuestraPlan();
    const windows::PlanGrid& grid = window->grid();
    // Side A by disc ascending: 1/1 then 2/2; side B by disc descending: 2/1, 1/2, 1/3.
    EXPECT_EQ(grid.cellTip(1, 1), ImportedTips[0]);
    EXPECT_EQ(grid.cellTip(2, 1), ImportedTips[4]);
    EXPECT_TRUE(grid.cellTip(3, 1).isEmpty());
    EXPECT_EQ(grid.cellTip(1, 2), ImportedTips[3]);
    EXPECT_EQ(grid.cellTip(2, 2), ImportedTips[1]);
    EXPECT_EQ(grid.cellTip(3, 2), ImportedTips[2]);
    EXPECT_TRUE(grid.cellTip(0, 1).isEmpty());

    // Another plan leaves no tip of the last one where a cell is empty now.
    s.NumCaraA = 1;
    s.Orden(1) = 2;
    window->subsystems().presentation->MuestraPlan();
    EXPECT_EQ(grid.cellTip(1, 1), ImportedTips[1]);
    EXPECT_TRUE(grid.cellTip(2, 1).isEmpty());
    const QStringList sideB = {ImportedTips[3], ImportedTips[4], ImportedTips[0], ImportedTips[2]};
    for (int row = 1; row <= 4; ++row) EXPECT_EQ(grid.cellTip(row, 2), sideB[row - 1]) << row;
}

// The image's name says nothing of the music, so its album goes first; the rip is named
// after its album already.
TEST_F(Titles, TheDriveWindowNamesEachDiscWithItsAlbum) {
    windows::DriveWindow drive(device->changer());
    drive.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&drive));
    auto& discs = support::child<QTreeWidget>(drive, "Discos");
    ASSERT_EQ(discs.topLevelItemCount(), 2);
    EXPECT_EQ(discs.topLevelItem(0)->text(0), QStringLiteral("Canciones de España (titulos.toc)"));
    EXPECT_EQ(discs.topLevelItem(1)->text(0), QStringLiteral("東京の夜"));
    EXPECT_TRUE(drive.grab().save(screenshotPath(QStringLiteral("drive_window_titles"))));
}

}  // namespace
