#include "kit/WindowVisibility.h"

#include <QEvent>
#include <QQuickWindow>

namespace sentora {

bool WindowVisibilityReader::isVisible(const QWindow* window) {
    if (!window || !window->isExposed()) return false;
    const auto visibility = window->visibility();
    return visibility != QWindow::Hidden && visibility != QWindow::Minimized;
}

WindowVisibilityReader::WindowVisibilityReader(QQuickItem* parent) : QQuickItem(parent) {
    connect(this, &QQuickItem::windowChanged, this, &WindowVisibilityReader::follow);
    follow(window());
}

// The item's own destructor leaves its window after this part of it is gone: it must not hear it.
WindowVisibilityReader::~WindowVisibilityReader() {
    disconnect(this, &QQuickItem::windowChanged, this, &WindowVisibilityReader::follow);
    if (window_) window_->removeEventFilter(this);
}

void WindowVisibilityReader::follow(QQuickWindow* window) {
    if (window_) {
        window_->removeEventFilter(this);
        disconnect(visibilityConnection_);
    }
    window_ = window;
    if (window_) {
        // Exposure has no signal of its own: its events say when it changes.
        window_->installEventFilter(this);
        visibilityConnection_ = connect(window_, &QWindow::visibilityChanged, this, &WindowVisibilityReader::update);
    }
    update();
}

bool WindowVisibilityReader::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::Expose) update();
    return false;
}

void WindowVisibilityReader::update() {
    const bool visible = isVisible(window_);
    if (visible == windowVisible_) return;
    windowVisible_ = visible;
    Q_EMIT windowVisibleChanged();
}

}  // namespace sentora
