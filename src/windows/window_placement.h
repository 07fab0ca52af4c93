#pragma once
// Where a helper window opens next to the main window.

#include <QPoint>
#include <QRect>
#include <QSize>

namespace windows {

// The top-left corner, in screen coordinates, for a window of outer size `outer` that
// opens beside the main window `mainFrame` (its outer rectangle): wholly inside the
// available screen area wherever that is large enough, beside the main window where the
// screen has room (right, then left, then below, then above), and otherwise where it
// covers the least of the main window, its top right sooner than its bottom.
QPoint placeBeside(const QRect& available, const QRect& mainFrame, const QSize& outer);

}  // namespace windows
