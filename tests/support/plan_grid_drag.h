#pragma once
// A song dragged in the plan grid as the user drags it: the left button pressed on its
// cell, the pointer moved, held at the grid's edge while the rows scroll under it until
// the target row shows, and let go there.

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <functional>

#include "windows/plan_grid.h"

namespace support {

inline void sendMouse(QWidget& to, QEvent::Type type, const QPoint& at, Qt::MouseButton button,
                      Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), QPointF(to.mapToGlobal(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(&to, &event);
}

// Rows and columns in the grid's numbering (row 0 and column 0 are the fixed ones).
// Returns the row the drag pointed at when it was let go; beforeRelease runs just before.
inline int dragSong(windows::PlanGrid& grid, int col, int fromRow, int toRow,
                    const std::function<void()>& beforeRelease = {}) {
    QWidget& view = *grid.viewport();
    grid.verticalScrollBar()->setValue(0);
    grid.scrollToItem(grid.item(fromRow - 1, col - 1), QAbstractItemView::PositionAtTop);
    QPoint at = grid.visualItemRect(grid.item(fromRow - 1, col - 1)).center();
    sendMouse(view, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    at += QPoint(0, QApplication::startDragDistance() + 1);
    sendMouse(view, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
    constexpr int Inside = 16;  // clear of the edges where the rows scroll
    QElapsedTimer waited;
    waited.start();
    // A grid that takes no drag has nothing to point at.
    while (grid.dropRow() >= 1 && waited.elapsed() < 5000) {
        const QRect target = grid.visualItemRect(grid.item(toRow - 1, col - 1));
        const int y = target.center().y();
        if (y >= Inside && y <= view.height() - Inside) {
            at = QPoint(target.center().x(), y);
            sendMouse(view, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
            break;
        }
        at.setY(y < Inside ? 1 : view.height() - 2);
        sendMouse(view, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
        QTest::qWait(20);
    }
    const int pointed = grid.dropRow();
    if (beforeRelease) beforeRelease();
    sendMouse(view, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    QApplication::processEvents();
    return pointed;
}

}  // namespace support
