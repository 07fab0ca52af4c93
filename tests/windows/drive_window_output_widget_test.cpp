// The choice of sound output in the drive window: the outputs by their description, the
// system default first, a choice reported once made, and no change during a recording.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "backends/sound_output.h"
#include "doubles/cdaudio_support.h"
#include "support/main_window_harness.h"
#include "windows/drive_window.h"
#include "windows/media_control.h"
#include "windows/window_placement.h"

namespace {

QList<cdaudio::SoundOutput> twoCards() {
    return {{"alsa_output.pci-0000_00_1f.3.analog-stereo", "Audio interno Estéreo analógico"},
            {"alsa_output.usb-Behringer_UCA202-00.analog-stereo",
             "UCA202 USB Audio Estéreo analógico"}};
}

QStringList entries(const QComboBox& box) {
    QStringList texts;
    for (int i = 0; i < box.count(); ++i) texts << box.itemText(i);
    return texts;
}

QString saveShot(QWidget& window, const QString& name) {
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    window.grab().save(path);
    return path;
}

class DriveWindowOutput : public ::testing::Test {
  protected:
    cdaudio_test::DeviceRig rig;
    windows::DriveWindow window{*rig.changer};

    QComboBox& box() { return *window.findChild<QComboBox*>(QStringLiteral("SalidaDeSonido")); }
};

TEST_F(DriveWindowOutput, ListsTheDefaultFirstAndShowsTheChosenOne) {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_FALSE(box().isVisible()) << "no choice where plays make no sound";

    window.setOutputs(twoCards(), twoCards().at(1));
    EXPECT_TRUE(box().isVisible());
    EXPECT_EQ(entries(box()), (QStringList{"Predeterminada (Audio interno Estéreo analógico)",
                                           "Audio interno Estéreo analógico",
                                           "UCA202 USB Audio Estéreo analógico"}));
    EXPECT_EQ(box().currentIndex(), 2);
    EXPECT_EQ(window.chosenOutput(), "alsa_output.usb-Behringer_UCA202-00.analog-stereo");
    auto* caption = window.findChild<QLabel*>(QStringLiteral("SalidaDeSonidoTitulo"));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), "Sa&lida de sonido:");
    EXPECT_EQ(caption->buddy(), &box());
    // The whole row is inside the window, below the disc buttons.
    EXPECT_TRUE(window.rect().contains(box().geometry()));
    EXPECT_TRUE(window.rect().contains(caption->geometry()));
    EXPECT_GE(box().width(), box().sizeHint().width()) << "the descriptions show whole";
    EXPECT_GT(box().geometry().top(),
              window.findChild<QWidget*>(QStringLiteral("Sacar"))->geometry().bottom());
    saveShot(window, QStringLiteral("drive_window_output"));

    window.setOutputs(twoCards(), {});
    EXPECT_EQ(box().currentIndex(), 0) << "the default";
    // Chosen, but not plugged in now.
    window.setOutputs(twoCards().mid(0, 1), twoCards().at(1));
    EXPECT_EQ(entries(box()), (QStringList{"Predeterminada (Audio interno Estéreo analógico)",
                                           "Audio interno Estéreo analógico",
                                           "UCA202 USB Audio Estéreo analógico (desconectada)"}));
    EXPECT_EQ(box().currentIndex(), 2);
    EXPECT_EQ(window.chosenOutput(), "alsa_output.usb-Behringer_UCA202-00.analog-stereo");
    EXPECT_GE(box().width(), box().sizeHint().width()) << "the window grows to show it whole";
    saveShot(window, QStringLiteral("drive_window_output_unplugged"));
    window.setOutputs(twoCards(), twoCards().at(1));
    EXPECT_EQ(box().count(), 3) << "plugged in again";
    EXPECT_EQ(box().currentIndex(), 2);
}

// Chosen with the keyboard, as a user without a mouse does: Alt+L, then the arrows.
TEST_F(DriveWindowOutput, AChoiceIsReportedWithItsIdAndDescription) {
    window.setOutputs(twoCards(), {});
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QSignalSpy chosen(&window, &windows::DriveWindow::outputChosen);
    QTest::keyClick(&window, Qt::Key_L, Qt::AltModifier);
    ASSERT_TRUE(box().hasFocus());
    QTest::keyClick(&box(), Qt::Key_Down);
    QTest::keyClick(&box(), Qt::Key_Down);
    ASSERT_EQ(chosen.size(), 2);
    EXPECT_EQ(chosen.at(1).at(0).toByteArray(),
              "alsa_output.usb-Behringer_UCA202-00.analog-stereo");
    EXPECT_EQ(chosen.at(1).at(1).toString(), "UCA202 USB Audio Estéreo analógico");
    QTest::keyClick(&box(), Qt::Key_Home);
    ASSERT_EQ(chosen.size(), 3);
    EXPECT_EQ(chosen.at(2).at(0).toByteArray(), QByteArray()) << "the system default";
    // Setting the list from the program is no choice of the user's.
    window.setOutputs(twoCards(), twoCards().at(0));
    EXPECT_EQ(chosen.size(), 3);
}

// The media control's menu opens the window where it was not shown; a recording, from
// its first Play to its end, keeps its output.
TEST_F(DriveWindowOutput, OpensFromTheMediaControlAndWaitsWhileARecordingRuns) {
    support::MainWindowHarness main;
    window.setOutputs(twoCards(), {});
    std::vector<bool> recording;
    windows::wireDriveWindow(window, *main.window,
                             [&recording](bool on) { recording.push_back(on); });
    main.show();
    ASSERT_FALSE(window.isVisible());

    auto* menu = main.window->mediaControl().findChild<QMenu*>(QStringLiteral("cdMenu"));
    ASSERT_NE(menu, nullptr);
    auto* open = menu->findChild<QAction*>(QStringLiteral("openDriveWindow"));
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->text(), "&Unidad de CD y salida de sonido…");
    // A right click on a button, pressable or not, brings the menu.
    QToolButton& play = main.window->mediaControl().button(cdaudio::Button::Play);
    main.window->mediaControl().setButtonEnabled(cdaudio::Button::Play, false);
    // The event a right click or the menu key makes (QTest's clicks make none).
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), play.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(&play, &click);
    EXPECT_TRUE(menu->isVisible()) << "no menu on a right click";
    menu->hide();
    open->trigger();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(box().isEnabled());

    // On the smallest screen the program is made for, the window covers little of the
    // main window: its place there, drawn as the desktop would show both.
    const QRect screen(0, 0, 800, 600);
    const QRect mainPlace(
        QPoint((800 - main.window->width()) / 2, (600 - main.window->height()) / 2),
        main.window->size());
    const QRect drivePlace(windows::placeBeside(screen, mainPlace, window.size()), window.size());
    EXPECT_TRUE(screen.contains(drivePlace));
    const QRect covered = drivePlace.intersected(mainPlace);
    EXPECT_LT(covered.width() * covered.height(), mainPlace.width() * mainPlace.height() / 3);
    QImage desktop(screen.size(), QImage::Format_RGB32);
    desktop.fill(QColor(0x3c, 0x5a, 0x78));
    {
        QPainter painter(&desktop);
        painter.drawPixmap(mainPlace.topLeft(), main.window->grab());
        painter.drawPixmap(drivePlace.topLeft(), window.grab());
        painter.setPen(Qt::black);
        painter.drawRect(drivePlace.adjusted(0, 0, -1, -1));
    }
    desktop.save(QCoreApplication::applicationDirPath() +
                 QStringLiteral("/screenshots/drive_window_output_800x600.png"));

    main.form().Timer1->setEnabled(true);
    EXPECT_FALSE(box().isEnabled());
    EXPECT_FALSE(box().toolTip().isEmpty()) << "says why";
    saveShot(window, QStringLiteral("drive_window_output_recording"));
    main.form().Timer1->setEnabled(false);
    EXPECT_TRUE(box().isEnabled());
    EXPECT_EQ(box().toolTip(), box().currentText());
    EXPECT_EQ(recording, (std::vector<bool>{true, false}));
}

}  // namespace
