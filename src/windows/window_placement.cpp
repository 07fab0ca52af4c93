#include "windows/window_placement.h"

#include <algorithm>
#include <array>

namespace windows {

namespace {

// Room left between the two windows, so that their borders do not touch.
constexpr int Gap = 8;

// The place moved as little as needed to lie on the screen; a window larger than the
// screen keeps the screen's top-left corner, so its title bar stays reachable.
QPoint onScreen(const QRect& available, const QSize& outer, QPoint place) {
    place.setX(std::max(available.left(),
                        std::min(place.x(), available.left() + available.width() - outer.width())));
    place.setY(std::max(available.top(), std::min(place.y(), available.top() + available.height() -
                                                                 outer.height())));
    return place;
}

long long overlap(const QRect& a, const QRect& b) {
    const QRect common = a.intersected(b);
    return common.isEmpty() ? 0 : static_cast<long long>(common.width()) * common.height();
}

}  // namespace

QPoint placeBeside(const QRect& available, const QRect& mainFrame, const QSize& outer) {
    const QRect& m = mainFrame;
    const int right = m.left() + m.width() + Gap;
    const int left = m.left() - Gap - outer.width();
    const int below = m.top() + m.height() + Gap;
    const int above = m.top() - Gap - outer.height();
    const int screenRight = available.left() + available.width() - outer.width();
    const int screenBottom = available.top() + available.height() - outer.height();
    // In order of preference. The screen's corners come last, for a window that fits
    // nowhere beside the main window: the top right first, where the main window has
    // only pictures and frame captions, then the bottom right, over its last buttons.
    const std::array<QPoint, 8> wishes{{
        {right, m.top()},
        {left, m.top()},
        {m.left(), below},
        {m.left(), above},
        {screenRight, available.top()},
        {screenRight, screenBottom},
        {available.left(), screenBottom},
        {available.left(), available.top()},
    }};
    QPoint best;
    long long least = -1;
    for (const QPoint& wish : wishes) {
        const QPoint place = onScreen(available, outer, wish);
        const long long covered = overlap(QRect(place, outer), m);
        if (least < 0 || covered < least) {
            best = place;
            least = covered;
        }
        if (covered == 0) break;
    }
    return best;
}

}  // namespace windows
