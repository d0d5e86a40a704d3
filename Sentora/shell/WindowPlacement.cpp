/*
 * Computes window positions as plain rectangle arithmetic and applies them to live windows.
 * Opening in front of another window only centres; keeping on screen is the step that pulls a
 * window in, so it belongs after the centring. A window without a screen keeps its position.
 */
#include "shell/WindowPlacement.h"

#include <QQuickWindow>
#include <QScreen>
#include <algorithm>

namespace sentora::WindowPlacement {
namespace {

// The start of a span of `length` placed at `start`, moved to lie between `low` and `high`
// (exclusive); a span longer than that room starts at `low`.
int clampedStart(int start, int length, int low, int high) { return std::max(low, std::min(start, high - length)); }

void place(QWindow& window) {
    const QScreen* screen = window.screen();
    if (!screen) return;
    const QRect placed =
        inside(window.geometry(), window.minimumSize(), window.frameMargins(), screen->availableGeometry());
    if (placed != window.geometry()) window.setGeometry(placed);
}

}  // namespace

QRect inside(const QRect& client, QSize minimum, const QMargins& frame, const QRect& available) {
    // The minimum is applied last, so it wins when the free area is smaller.
    const int width =
        std::max(minimum.width(), std::min(client.width(), available.width() - frame.left() - frame.right()));
    const int height =
        std::max(minimum.height(), std::min(client.height(), available.height() - frame.top() - frame.bottom()));
    // Clamps the frame, then steps back to the content. With 10-pixel side frames and a free area
    // from 0 to 1920, content 800 wide at 1900 has its frame start at 1890, pulled in to 1100, so
    // x becomes 1110.
    const int x = clampedStart(client.x() - frame.left(), width + frame.left() + frame.right(), available.left(),
                               available.left() + available.width()) +
                  frame.left();
    const int y = clampedStart(client.y() - frame.top(), height + frame.top() + frame.bottom(), available.top(),
                               available.top() + available.height()) +
                  frame.top();
    return {x, y, width, height};
}

QPoint centred(QSize size, const QRect& over, const QRect& available) {
    const QRect around = over.isValid() ? over : available;
    // A size larger than `around` gives a negative offset: 1200 over 1000 starts 100 before its
    // edge.
    return {around.left() + (around.width() - size.width()) / 2, around.top() + (around.height() - size.height()) / 2};
}

void openInFrontOf(QQuickWindow& window, const QQuickWindow* opener) {
    const bool shown = opener && opener->isVisible();
    if (shown) window.setTransientParent(const_cast<QQuickWindow*>(opener));
    // A hidden opener counts as none: the default QRect passed below is invalid, so centring falls
    // back to the free area.
    const QScreen* screen = shown ? opener->screen() : window.screen();
    if (!screen) return;
    window.setPosition(centred(window.size(), shown ? opener->frameGeometry() : QRect(), screen->availableGeometry()));
}

void keepOnScreen(QQuickWindow& window) {
    place(window);
    // Reported from the render thread; placed on the window's own.
    QObject::connect(
        &window, &QQuickWindow::frameSwapped, &window, [&window] { place(window); },
        static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
}

}  // namespace sentora::WindowPlacement
