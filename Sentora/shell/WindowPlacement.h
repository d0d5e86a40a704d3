#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QQuickWindow;

namespace sentora::WindowPlacement {

// Where a window whose content is `client` goes so that its frame (`frame` around the content)
// lies inside `available`, a screen's area free of desktop panels: no larger than that area, but
// never below `minimum`, and moved in from any edge it passes.
QRect inside(const QRect& client, QSize minimum, const QMargins& frame, const QRect& available);

// Where a window of `size` goes to open in front of `over` (the frame of the window that opens
// it), centred on it, or centred on `available` when there is none: a window opened beside
// another at the screen's corner covers it there and, framed, passes the screen's edge.
QPoint centred(QSize size, const QRect& over, const QRect& available);

// Opens `window` in front of `opener` (when shown), centred on it and kept with it by the window
// system, inside the free area of its screen.
void openInFrontOf(QQuickWindow& window, const QQuickWindow* opener);

// Keeps `window` inside its screen's free area now and, once it has drawn its first frame (the
// window system has framed it by then), again with the frame it got.
void keepOnScreen(QQuickWindow& window);

}  // namespace sentora::WindowPlacement
