#pragma once

#include <functional>

class QObject;
class QQuickWindow;

namespace sentora {

// Runs `then` once on the GUI thread, as soon as the window's next frame is on screen or, should
// the window go without one, as it goes; nothing runs once `context` is gone. On a software
// renderer the frame is the slow part of a window's showing: work that can wait for it keeps
// off the cores it is drawn on.
void afterNextFrame(QQuickWindow& window, QObject& context, std::function<void()> then);

}  // namespace sentora
