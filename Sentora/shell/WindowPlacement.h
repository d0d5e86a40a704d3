#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QQuickWindow;

namespace sentora::WindowPlacement {

// Where a window whose content is `client` goes so that its frame (`frame` around the content)
// lies inside `available`, a screen's area free of desktop panels: no larger than that area, but
// never below `minimum`, and moved in from any edge it passes.
QRect inside(const QRect& client, QSize minimum, const QMargins& frame, const QRect& available);

// Keeps `window` inside its screen's free area now and, once it has drawn its first frame (the
// window system has framed it by then), again with the frame it got.
void keepOnScreen(QQuickWindow& window);

}  // namespace sentora::WindowPlacement
