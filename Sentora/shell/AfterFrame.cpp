#include "shell/AfterFrame.h"

#include <QQuickWindow>
#include <memory>
#include <utility>

namespace sentora {

void afterNextFrame(QQuickWindow& window, QObject& context, std::function<void()> then) {
    auto pending = std::make_shared<std::function<void()>>(std::move(then));
    auto runOnce = [pending] {
        if (auto run = std::exchange(*pending, {})) run();
    };
    // The frame is reported from the render thread: the work is queued to the context's thread.
    QObject::connect(&window, &QQuickWindow::frameSwapped, &context, runOnce, Qt::SingleShotConnection);
    QObject::connect(&window, &QObject::destroyed, &context, runOnce, Qt::SingleShotConnection);
}

}  // namespace sentora
