// The drive window opens beside the main window, wholly on the screen, and no taller
// than its discs need.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTreeWidget>

#include "doubles/cdaudio_support.h"
#include "windows/drive_window.h"
#include "windows/window_placement.h"

namespace {

using windows::placeBeside;

// The main window centred on the screen as its load puts it, with a frame of 4 px and
// a title bar of 24 px around its client area of 569 x 392.
QRect centredMain(const QSize& screen) {
    const QSize outer(569 + 8, 392 + 28);
    return {(screen.width() - outer.width()) / 2, (screen.height() - outer.height()) / 2,
            outer.width(), outer.height()};
}

struct Screen {
    const char* name;
    QRect available;
    QSize drive;
    bool roomBeside;  // the drive window fits somewhere without covering the main window
};

TEST(DriveWindowPlacement, WhollyOnTheScreenAndBesideTheMainWindowWhereThereIsRoom) {
    const QSize drive(300, 190);
    const Screen screens[] = {
        {"800 x 600", {0, 0, 800, 600}, drive, false},
        {"1024 x 768", {0, 0, 1024, 768}, drive, false},
        {"1024 x 768, a panel at the top", {0, 27, 1024, 741}, {200, 150}, true},
        {"1280 x 1024", {0, 0, 1280, 1024}, drive, true},
        {"1280 x 1024, a panel at the left", {48, 0, 1232, 1024}, drive, true},
        {"1920 x 1080", {0, 0, 1920, 1080}, drive, true},
        {"1920 x 1080, a second screen on the left", {1920, 0, 1920, 1080}, drive, true},
        {"smaller than both windows", {0, 0, 280, 160}, drive, false},
    };
    for (const Screen& s : screens) {
        SCOPED_TRACE(s.name);
        QRect main = centredMain(s.available.size());
        main.translate(s.available.topLeft());
        const QRect placed(placeBeside(s.available, main, s.drive), s.drive);
        if (s.drive.width() <= s.available.width() && s.drive.height() <= s.available.height()) {
            EXPECT_TRUE(s.available.contains(placed)) << placed.x() << "," << placed.y();
        } else {
            EXPECT_EQ(placed.topLeft(), s.available.topLeft()) << "its title bar stays reachable";
        }
        if (s.roomBeside) {
            EXPECT_FALSE(placed.intersects(main)) << placed.x() << "," << placed.y();
        } else {
            // Where it must cover some of the main window, it covers less than a third.
            const QRect covered = placed.intersected(main);
            EXPECT_LT(covered.width() * covered.height(), main.width() * main.height() / 3);
        }
    }
}

TEST(DriveWindowPlacement, PrefersTheRightThenTheLeftThenBelow) {
    const QRect main(400, 300, 577, 420);
    const QSize drive(300, 190);
    EXPECT_EQ(placeBeside({0, 0, 1920, 1080}, main, drive), QPoint(985, 300));
    EXPECT_EQ(placeBeside({0, 0, 1200, 1080}, main, drive), QPoint(92, 300));
    EXPECT_EQ(placeBeside({300, 0, 900, 1080}, main, drive), QPoint(400, 728));
    // Beside, but moved up to stay on a short screen.
    EXPECT_EQ(placeBeside({0, 0, 1920, 450}, main, drive), QPoint(985, 260));
    // No room anywhere: over the pictures at the main window's top right rather than
    // over its buttons at the bottom.
    EXPECT_EQ(placeBeside({0, 0, 800, 600}, centredMain({800, 600}), drive), QPoint(500, 0));
}

class DriveWindowSize : public ::testing::Test {
  protected:
    cdaudio_test::DeviceRig rig;
};

TEST_F(DriveWindowSize, NoTallerThanItsDiscsNeed) {
    windows::DriveWindow window(*rig.changer);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_LE(window.height(), window.sizeHint().height());
    auto* list = window.findChild<QTreeWidget*>(QStringLiteral("Discos"));
    ASSERT_NE(list, nullptr);
    // Both discs show, with no empty room below the last.
    const QRect last = list->visualItemRect(list->topLevelItem(1));
    EXPECT_TRUE(list->viewport()->rect().contains(last));
    EXPECT_LE(list->viewport()->height() - last.bottom(), last.height());
    // The buttons are whole inside the window.
    for (const char* name : {"Introducir", "Sacar"}) {
        auto* button = window.findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        EXPECT_TRUE(window.rect().contains(button->geometry())) << name;
    }
}

TEST_F(DriveWindowSize, OpensOnTheScreenBesideTheMainWindow) {
    windows::DriveWindow window(*rig.changer);
    QWidget main;
    main.resize(569, 392);
    main.move(100, 100);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    window.showBeside(main);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QRect screen = main.screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(window.frameGeometry()));

    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    window.grab().save(dir + QStringLiteral("/drive_window.png"));
}

}  // namespace
