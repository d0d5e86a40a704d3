#pragma once

#include <QRect>

class QQuickWindow;

namespace sentora {

class WindowRouter;

namespace ControlCenterWindow {

// Opens the control centre under `anchorArea` (the tray icon) when it is valid, else at the
// pointer, kept whole on that screen, and gives it the focus. Null when the panel cannot be made.
QQuickWindow* show(WindowRouter& windows, const QRect& anchorArea = {});

}  // namespace ControlCenterWindow
}  // namespace sentora
