#include "shell/UnseenWindowRelease.h"

#include <QEvent>
#include <QQuickWindow>

#include "kit/WindowVisibility.h"
#include "shell/HeapTrim.h"

namespace sentora {

void UnseenWindowRelease::follow(QQuickWindow& window) {
    // Without these the window keeps its drawing through a release.
    window.setPersistentSceneGraph(false);
    window.setPersistentGraphics(false);
    new UnseenWindowRelease(window);
}

UnseenWindowRelease::UnseenWindowRelease(QQuickWindow& window) : QObject(&window), window_(window) {
    // Exposure has no signal of its own: its events say when it changes.
    window_.installEventFilter(this);
    connect(&window_, &QWindow::visibilityChanged, this, &UnseenWindowRelease::update);
    update();
}

bool UnseenWindowRelease::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_ && event->type() == QEvent::Expose) update();
    return false;
}

void UnseenWindowRelease::update() {
    const bool seen = WindowVisibilityReader::isVisible(&window_);
    if (seen == seen_) return;
    seen_ = seen;
    // After the window has handled the change itself: its render loop stops drawing first, and
    // views that leave while unseen are gone.
    if (!seen_) QMetaObject::invokeMethod(this, &UnseenWindowRelease::release, Qt::QueuedConnection);
}

void UnseenWindowRelease::release() {
    if (seen_) return;
    window_.releaseResources();
    returnFreedMemory();
}

}  // namespace sentora
