// The running order from the plan grid: "Orden:" on its context menu with the three
// choices and, with real CDs, the disc changes each gives; by hand, songs dragged within
// their side with the mouse, or moved a row from the menu; nothing of it while the window
// is busy.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include "plan/plan_presentation.h"
#include "support/main_window_harness.h"
#include "support/plan_grid_drag.h"
#include "windows/plan_grid.h"

namespace {

using catalogue::RunningOrder;
using doubles::FakeDisc;
using support::MainWindowHarness;

struct Item {
    QString text;
    bool checked;
    bool enabled;
    bool operator==(const Item&) const = default;
};

class RunningOrderTest : public ::testing::Test {
  protected:
    RunningOrderTest() {
        h.importDisc(FakeDisc::fromSeconds({600, 500, 400, 700}));
        h.importDisc(FakeDisc::fromSeconds({540, 300, 815}));
        h.show();
        QTest::mouseClick(&h.widget<QPushButton>("Go"), Qt::LeftButton);
        MainWindowHarness::settle();
    }

    windows::PlanGrid& grid() { return h.window->grid(); }
    std::vector<int> orden() const {
        std::vector<int> order;
        for (int k = 1; k <= s.NumCanciones; ++k) order.push_back(s.Orden(k));
        return order;
    }
    QStringList column(int col) {
        QStringList texts;
        for (int r = 1; r < grid().rows(); ++r) texts << grid().cellText(r, col);
        return texts;
    }
    QAction& action(const char* name) {
        for (QAction* a : menu().actions())
            if (a->objectName() == QLatin1String(name)) return *a;
        ADD_FAILURE() << name;
        return *menu().menuAction();
    }
    QMenu& menu() { return *h.window->findChild<QMenu*>(QStringLiteral("MenuOrden")); }

    // The grid's menu opened on a point of the grid: the "Orden:" entry's items as they
    // show, with the menu and its submenu saved in one picture when named.
    std::vector<Item> openMenu(QPoint at = {40, 50}, const QString& screenshot = {}) {
        std::vector<Item> items;
        bool found = false;
        QTimer::singleShot(0, [&] {
            auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (open == nullptr) return;
            for (QAction* a : open->actions()) found = found || a->menu() == &menu();
            for (QAction* a : menu().actions()) {
                if (!a->isSeparator())
                    items.push_back(
                        {a->text(), a->isChecked(), a->isEnabled() && menu().isEnabled()});
            }
            if (!screenshot.isEmpty()) save(*open, screenshot);
            open->close();
        });
        emit grid().customContextMenuRequested(at);
        MainWindowHarness::settle();
        EXPECT_TRUE(found) << "no \"Orden:\" on the grid's menu";
        return items;
    }

    // The window with the grid's menu open on "Orden:" and its submenu beside it.
    void save(QMenu& open, const QString& name) {
        QMenu& sub = menu();
        open.setActiveAction(sub.menuAction());
        sub.adjustSize();
        const QPixmap window = h.window->grab();
        const QPixmap top = open.grab();
        const QPixmap choices = sub.grab();
        const QPoint menuAt = grid().mapTo(h.window.get(), QPoint(40, 30));
        const QRect entry = open.actionGeometry(sub.menuAction());
        QPixmap picture(std::max(window.width(), menuAt.x() + top.width() + choices.width()),
                        std::max({window.height(), menuAt.y() + top.height(),
                                  menuAt.y() + entry.top() + choices.height()}));
        picture.fill(Qt::white);
        QPainter painter(&picture);
        painter.drawPixmap(0, 0, window);
        painter.drawPixmap(menuAt, top);
        painter.drawPixmap(menuAt + QPoint(top.width() - 4, entry.top()), choices);
        painter.end();
        const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
        QDir().mkpath(dir);
        picture.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    MainWindowHarness h;
    catalogue::ProgramState& s = h.state();
};

TEST_F(RunningOrderTest, TheChoiceIsOnTheGridsMenuWithTheDiscChangesOfEach) {
    ASSERT_TRUE(grid().isVisible());
    ASSERT_GT(s.NumCanciones - s.NumCaraA, 1);
    const std::vector<Item> items = openMenu({40, 50}, QStringLiteral("running_order_menu"));
    ASSERT_EQ(items.size(), 5U);
    EXPECT_TRUE(items[0].text.startsWith(QStringLiteral("Por disco (")));
    EXPECT_TRUE(items[0].text.endsWith(QStringLiteral(" cambio de disco)")) ||
                items[0].text.endsWith(QStringLiteral(" cambios de disco)")))
        << items[0].text.toStdString();
    EXPECT_TRUE(items[1].text.startsWith(QStringLiteral("Como en la lista (")));
    EXPECT_TRUE(items[2].text.startsWith(QStringLiteral("A mano (")));
    EXPECT_EQ((std::vector<bool>{items[0].checked, items[1].checked, items[2].checked}),
              (std::vector<bool>{true, false, false}));
    std::vector<std::int16_t> shown;
    for (const int song : orden()) shown.push_back(static_cast<std::int16_t>(song));
    const int changes = plan::discChanges(s, shown);
    EXPECT_EQ(items[0].text, changes == 1
                                 ? QStringLiteral("Por disco (1 cambio de disco)")
                                 : QStringLiteral("Por disco (%1 cambios de disco)").arg(changes));
    // Not by hand: nothing to move.
    EXPECT_EQ(items[3], (Item{QStringLiteral("Subir la canción"), false, false}));
    EXPECT_EQ(items[4], (Item{QStringLiteral("Bajar la canción"), false, false}));

    // Discs of images and folders are never changed by hand: no count.
    h.cd.changerDiscs = std::vector<FakeDisc>{FakeDisc::fromSeconds({600, 500, 400, 700}),
                                              FakeDisc::fromSeconds({540, 300, 815})};
    const std::vector<Item> loose = openMenu();
    EXPECT_EQ(loose[0].text, QStringLiteral("Por disco"));
    EXPECT_EQ(loose[1].text, QStringLiteral("Como en la lista"));
    EXPECT_EQ(loose[2].text, QStringLiteral("A mano"));

    action("OrdenComoLista").trigger();
    EXPECT_EQ(s.runningOrder, RunningOrder::ComoEnLaLista);
    const std::vector<int> order = orden();
    const std::vector<int> sideA(order.begin(), order.begin() + s.NumCaraA);
    EXPECT_TRUE(std::is_sorted(sideA.begin(), sideA.end()));
    EXPECT_TRUE(openMenu()[1].checked);
}

TEST_F(RunningOrderTest, ByHandSongsAreDraggedWithinTheirSide) {
    const std::vector<int> byDisc = orden();
    const int sideA = s.NumCaraA;
    ASSERT_GE(sideA, 3);
    // By disc the grid takes no drag.
    EXPECT_EQ(support::dragSong(grid(), 1, 1, 3), -1);
    EXPECT_EQ(orden(), byDisc);

    action("OrdenAMano").trigger();
    ASSERT_EQ(s.runningOrder, RunningOrder::AMano);
    EXPECT_EQ(orden(), byDisc);
    const QStringList shownA = column(1);
    // At the window's own size the grid shows one row: the drag scrolls it.
    EXPECT_EQ(h.window->size(), QSize(569, 392));
    EXPECT_EQ(support::dragSong(grid(), 1, 1, 3,
                                [&] { h.screenshot(QStringLiteral("running_order_dragging")); }),
              3);
    std::vector<int> expected = byDisc;
    std::rotate(expected.begin(), expected.begin() + 1, expected.begin() + 3);
    EXPECT_EQ(orden(), expected);
    EXPECT_EQ(column(1)[0], shownA[1]);
    EXPECT_EQ(column(1)[2], shownA[0]);
    EXPECT_EQ(h.cd.from(), s.Canciones(expected[0]).PosicionMs);

    // Side B: its last song to its top. A drop past the side's end stops at its last song.
    const int sideB = s.NumCanciones - sideA;
    ASSERT_GE(sideB, 2);
    EXPECT_EQ(support::dragSong(grid(), 2, sideB, 1), 1);
    std::rotate(expected.begin() + sideA, expected.end() - 1, expected.end());
    EXPECT_EQ(orden(), expected);
    h.screenshot(QStringLiteral("running_order_dragged"));

    // From the menu: the song under the pointer one row down.
    const QRect first = grid().visualItemRect(grid().item(0, 0));
    grid().scrollToTop();
    const std::vector<Item> items = openMenu(first.center());
    EXPECT_FALSE(items[3].enabled);
    EXPECT_TRUE(items[4].enabled);
    action("BajarCancion").trigger();
    std::swap(expected[0], expected[1]);
    EXPECT_EQ(orden(), expected);

    // Choosing by disc again gives the plan's own order.
    action("OrdenPorDisco").trigger();
    EXPECT_EQ(orden(), byDisc);
}

TEST_F(RunningOrderTest, NothingMovesWhileTheWindowIsBusy) {
    action("OrdenAMano").trigger();
    const std::vector<int> before = orden();
    // A recording, a calculation or a trim has the import disabled.
    h.form().Añadir->setEnabled(false);
    EXPECT_EQ(support::dragSong(grid(), 1, 1, 2), -1);
    action("OrdenComoLista").trigger();
    EXPECT_EQ(orden(), before);
    EXPECT_EQ(s.runningOrder, RunningOrder::AMano);
    EXPECT_FALSE(openMenu().front().enabled);
    h.form().Añadir->setEnabled(true);
    EXPECT_EQ(support::dragSong(grid(), 1, 1, 2), 2);
    EXPECT_NE(orden(), before);
}

// A window larger than drawn shows "Orden:" beside the grid too, in step with the menu; at
// the drawn size it is not there.
TEST_F(RunningOrderTest, ALargerWindowShowsTheChoiceBesideTheGrid) {
    auto& row = h.widget<QWidget>("FilaOrden");
    auto& box = h.widget<QComboBox>("OrdenCaja");
    const QImage drawn = h.window->grab().toImage();
    EXPECT_FALSE(row.isVisible()) << "not at the drawn size";
    h.screenshot(QStringLiteral("running_order_drawn_size"));

    for (const QSize larger : {QSize(869, 592), QSize(569, 450), QSize(760, 392)}) {
        h.window->resize(larger);
        MainWindowHarness::settle();
        ASSERT_TRUE(row.isVisible()) << larger.width() << "x" << larger.height();
        // In the room the enlargement gives: on the window, over no control of the form.
        EXPECT_TRUE(h.window->rect().contains(row.geometry()));
        for (QWidget* other : h.window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (other == &row || other->isHidden()) continue;
            EXPECT_FALSE(other->geometry().intersects(row.geometry()))
                << other->objectName().toStdString() << " at " << larger.width() << "x"
                << larger.height();
        }
        EXPECT_LT(row.geometry().bottom(), grid().geometry().top());
    }
    EXPECT_EQ(row.findChild<QLabel*>()->text(), QStringLiteral("Orden:"));
    QStringList texts;
    for (int i = 0; i < box.count(); ++i) texts << box.itemText(i);
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Por disco"), QStringLiteral("Como en la lista"),
                                  QStringLiteral("A mano")}));
    EXPECT_EQ(box.currentText(), QStringLiteral("Por disco"));
    EXPECT_TRUE(box.isEnabled());
    h.window->resize(869, 592);
    MainWindowHarness::settle();
    h.screenshot(QStringLiteral("running_order_enlarged"));

    // The menu's choice shows in the box, the box's is the menu's.
    action("OrdenAMano").trigger();
    EXPECT_EQ(box.currentText(), QStringLiteral("A mano"));
    box.setCurrentIndex(1);
    emit box.activated(1);
    EXPECT_EQ(s.runningOrder, RunningOrder::ComoEnLaLista);
    EXPECT_TRUE(action("OrdenComoLista").isChecked());
    const std::vector<int> order = orden();
    EXPECT_TRUE(std::is_sorted(order.begin(), order.begin() + s.NumCaraA));

    // A busy window: the box is disabled, and a choice made anyway changes nothing.
    h.form().Añadir->setEnabled(false);
    EXPECT_FALSE(box.isEnabled());
    box.setCurrentIndex(0);
    emit box.activated(0);
    EXPECT_EQ(s.runningOrder, RunningOrder::ComoEnLaLista);
    EXPECT_EQ(box.currentText(), QStringLiteral("Como en la lista"));
    h.form().Añadir->setEnabled(true);
    EXPECT_TRUE(box.isEnabled());

    // No plan, no grid: no box. Back at the drawn size, the window as it was drawn.
    h.window->resize(569, 392);
    MainWindowHarness::settle();
    EXPECT_FALSE(row.isVisible());
    action("OrdenPorDisco").trigger();
    EXPECT_TRUE(h.window->grab().toImage() == drawn);
    h.window->resize(869, 592);
    h.controls().B_todas->click();
    MainWindowHarness::settle();
    EXPECT_TRUE(grid().isHidden());
    EXPECT_FALSE(row.isVisible());
}

}  // namespace
