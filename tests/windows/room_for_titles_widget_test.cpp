// The main window enlarged: the song list and the plan grid take the room and show each
// song's titles after their own text; at the size it was drawn, nothing changes.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "support/main_window_harness.h"
#include "windows/main_controls.h"
#include "windows/media_control.h"
#include "windows/picture_box.h"
#include "windows/plan_grid.h"
#include "windows/title_room.h"
#include "windows/twips.h"

namespace {

using support::MainWindowHarness;

// Two discs, the first with titles (the second title without a performer), the second
// with none; a plan calculated.
void makePlan(MainWindowHarness& h) {
    doubles::FakeDisc titled = doubles::FakeDisc::fromSeconds({200, 180, 240});
    titled.texts.album = QStringLiteral("Álbum");
    titled.texts.tracks = {{QStringLiteral("Primera"), QStringLiteral("Intérprete")},
                           {QStringLiteral("Segunda"), {}},
                           {QStringLiteral("Tercera"), QStringLiteral("Intérprete")}};
    h.importDisc(titled);
    h.importDisc(doubles::FakeDisc::fromSeconds({300, 260}));
    h.widget<QPushButton>("Go").click();
    h.settle();
    ASSERT_TRUE(h.form().Enseña->visible()) << h.boxes.texts().join('|').toStdString();
}

// Every control on the window itself, with the place the table gives it.
std::vector<std::pair<QWidget*, QRect>> windowControls(const windows::MainControls& c) {
    std::vector<std::pair<QWidget*, QRect>> all;
    for (const windows::ControlRow& row : windows::mainControlTable()) {
        if (row.frame != nullptr) continue;
        QWidget* w = std::visit([&c](auto member) -> QWidget* { return c.*member; }, row.slot);
        all.emplace_back(w, row.twips);
    }
    for (const windows::PictureRow& row : windows::mainPictureTable())
        if (row.frame == nullptr)
            all.emplace_back(c.Picture.at(static_cast<std::size_t>(row.number)), row.twips);
    return all;
}

TEST(RoomForTitles, LargerTheListAndGridTakeTheRoomAndShowTitles) {
    MainWindowHarness h;
    makePlan(h);
    h.show();
    const QSize drawn(569, 392);
    ASSERT_EQ(h.window->size(), drawn);
    EXPECT_EQ(h.window->minimumSize(), drawn);
    const QImage atDrawnSize = h.window->grab().toImage();
    const windows::TitleRoom& room = h.window->titleRoom();
    const auto& list = *h.controls().Lista;
    EXPECT_EQ(room.listLine(0), list.item(0)->text()) << "as drawn, the line's own text";
    EXPECT_EQ(room.gridLine(1, 1), h.window->grid().item(0, 0)->text());
    const int drawnColumn = h.window->grid().columnWidth(0);

    // Overlaps as drawn: Check1 over Frame1, the trimming frame over the grid.
    std::vector<std::pair<QWidget*, QWidget*>> apart;
    const auto controls = windowControls(h.controls());
    for (std::size_t i = 0; i < controls.size(); ++i)
        for (std::size_t j = i + 1; j < controls.size(); ++j)
            if (!controls[i].first->geometry().intersects(controls[j].first->geometry()))
                apart.emplace_back(controls[i].first, controls[j].first);

    h.window->resize(drawn + QSize(300, 200));
    h.settle();
    const windows::MainControls& c = h.controls();
    const auto drawnPlace = [](QWidget* w, const windows::MainControls& all) {
        for (const auto& [widget, twips] : windowControls(all))
            if (widget == w)
                return windows::twipsRect(twips.x(), twips.y(), twips.width(), twips.height());
        return QRect();
    };
    EXPECT_EQ(c.Lista->geometry(), drawnPlace(c.Lista, c).adjusted(0, 0, 300, 100));
    EXPECT_EQ(c.Enseña->geometry(), drawnPlace(c.Enseña, c).adjusted(0, 100, 300, 200));
    EXPECT_EQ(c.Salir->geometry(), drawnPlace(c.Salir, c).translated(300, 200));
    EXPECT_EQ(c.Añadir->geometry(), drawnPlace(c.Añadir, c).translated(0, 200));
    EXPECT_EQ(c.Duracion->geometry(), drawnPlace(c.Duracion, c).translated(300, 0));
    EXPECT_EQ(c.Total->geometry(), drawnPlace(c.Total, c).translated(0, 100));
    EXPECT_EQ(c.Cd->geometry(), drawnPlace(c.Cd, c).translated(0, 100));
    for (const auto& [a, b] : apart)
        EXPECT_FALSE(a->geometry().intersects(b->geometry()))
            << a->objectName().toStdString() << " over " << b->objectName().toStdString();
    // (The cassette picture of the grid's corner hangs over the bottom edge as drawn.)
    for (const auto& [w, twips] : controls) {
        if (w->isHidden()) continue;
        EXPECT_TRUE(h.window->rect().contains(w->geometry())) << w->objectName().toStdString();
    }

    EXPECT_EQ(room.listLine(0),
              list.item(0)->text() + QStringLiteral(" \u00B7 Primera \u2014 Intérprete"));
    EXPECT_EQ(room.listLine(1), list.item(1)->text() + QStringLiteral(" \u00B7 Segunda"));
    EXPECT_EQ(room.listLine(3), list.item(3)->text()) << "a disc without titles";
    EXPECT_GT(h.window->grid().columnWidth(0), 150);
    EXPECT_EQ(h.window->grid().columnWidth(0), h.window->grid().columnWidth(1));
    bool titledCell = false;
    for (int row = 1; row < h.window->grid().rows(); ++row) {
        for (int col = 1; col <= 2; ++col) {
            const QString cell = h.window->grid().cellText(row, col);
            const QString shown = room.gridLine(row, col);
            if (cell.isEmpty()) continue;
            EXPECT_TRUE(shown.startsWith(cell.simplified())) << shown.toStdString();
            titledCell = titledCell || shown.contains(QStringLiteral(" \u00B7 "));
        }
    }
    EXPECT_TRUE(titledCell);
    h.screenshot(QStringLiteral("main-window-enlarged"));

    // Back at the drawn size, every pixel is as it was.
    h.window->resize(drawn);
    h.settle();
    EXPECT_EQ(h.window->grid().columnWidth(0), drawnColumn);
    EXPECT_EQ(room.listLine(0), list.item(0)->text());
    EXPECT_TRUE(h.window->grab().toImage() == atDrawnSize);
}

// A plan laid out while the window is larger keeps its wide columns, and gives the drawn
// ones back at the drawn size.
TEST(RoomForTitles, APlanShownWhileLargerIsWideAndNarrowAgainAtTheDrawnSize) {
    MainWindowHarness h;
    h.show();
    const int drawnColumn = windows::twipsToPixels(400);
    h.window->resize(900, 600);
    h.settle();
    makePlan(h);
    EXPECT_GT(h.window->grid().columnWidth(1), 200);
    h.window->resize(569, 392);
    h.settle();
    EXPECT_EQ(h.window->grid().columnWidth(0), drawnColumn);
    EXPECT_EQ(h.window->grid().columnWidth(1), drawnColumn);
}

}  // namespace
