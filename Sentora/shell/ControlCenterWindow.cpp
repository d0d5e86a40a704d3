/*
 * Opens the menu-bar panel through the window router, then moves it to its anchor, shifted as far
 * as needed to fit the screen, and activates it.
 */
#include "shell/ControlCenterWindow.h"

#include <QCursor>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QScreen>
#include <algorithm>

#include "shell/WindowRouter.h"

namespace sentora::ControlCenterWindow {

QQuickWindow* show(WindowRouter& windows, const QRect& anchorArea) {
    windows.open("menubar");
    auto* panel = windows.window("menubar");
    if (!panel) return nullptr;
    QPoint anchor = anchorArea.isValid() ? anchorArea.bottomLeft() : QCursor::pos();
    if (auto* screen = QGuiApplication::screenAt(anchor)) {
        // The last place where the whole panel still fits.
        const auto available = screen->availableGeometry();
        // On a screen 1920 wide from 0, a panel of 400 goes no further right than 1520. The max()
        // covers a panel larger than the screen: it keeps the upper bound from falling below the
        // lower, which std::clamp requires, and the panel starts at the screen's edge.
        const QPoint farthest(std::max(available.left(), available.left() + available.width() - panel->width()),
                              std::max(available.top(), available.top() + available.height() - panel->height()));
        anchor.setX(std::clamp(anchor.x(), available.left(), farthest.x()));
        anchor.setY(std::clamp(anchor.y(), available.top(), farthest.y()));
    }
    panel->setPosition(anchor);
    panel->requestActivate();
    return panel;
}

}  // namespace sentora::ControlCenterWindow
