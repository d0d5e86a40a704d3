#include "prompts/QuickPromptPanel.h"

#include <spdlog/spdlog.h>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>
#include <utility>

#include "Log.h"
#include "prompts/PromptWindow.h"

namespace sentora {

namespace {
// A floating tool window above every other window, without a frame.
constexpr Qt::WindowFlags panelFlags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
}  // namespace

QuickPromptPanel::QuickPromptPanel(QQmlEngine& engine, PromptWindow& content) : engine_(engine), content_(content) {}

QuickPromptPanel::~QuickPromptPanel() { delete window_.data(); }

QQuickWindow* QuickPromptPanel::window() const { return window_; }

void QuickPromptPanel::prepare(Programs programs) {
    if (window_) return;
    make();
    if (!window_) return;
    makeAgainAfterDrawing_ = programs == Programs::fromSource;
    drawOutOfSight();
}

void QuickPromptPanel::make() {
    QQmlComponent component(&engine_, QUrl("qrc:/qt/qml/Sentora/Prompts/PromptPanelWindow.qml"));
    // Qt 6.4 crashes when a component that did not load is asked for its object.
    QObject* made = component.isError()
                        ? nullptr
                        : component.createWithInitialProperties({{"prompt", QVariant::fromValue(&content_)}});
    window_ = qobject_cast<QQuickWindow*>(made);
    if (!window_) {
        tolva::platform::logger("app")->error("the prompt panel cannot be made: {}",
                                              component.errorString().toStdString());
        delete made;
        return;
    }
    window_->setFlags(panelFlags);
    window_->resize(initialSize.width(), std::max(initialSize.height(), window_->height()));
}

void QuickPromptPanel::drawOutOfSight() {
    // Only X lets a client place a window where no screen shows it; elsewhere the first prompt
    // pays for its first frame.
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || QGuiApplication::platformName() != "xcb") return;
    // Unmanaged, so no window manager pulls it back onto a screen or lists it.
    window_->setFlags(panelFlags | Qt::X11BypassWindowManagerHint);
    // Left of every screen: the width is fixed, while the height follows the card.
    const QRect desktop = screen->virtualGeometry();
    window_->setPosition(desktop.left() - window_->width() - margin, desktop.top());
    window_->setProperty("drawnOutOfSight", true);
    // Drawn out of sight, it takes no keyboard from the window the user works in.
    window_->setProperty("_q_showWithoutActivating", true);
    // Sent from the render thread: the window's own thread ends it.
    outOfSightFrame_ = QObject::connect(window_, &QQuickWindow::frameSwapped, window_, [this] {
        endDrawingOutOfSight();
        if (!std::exchange(makeAgainAfterDrawing_, false)) return;
        // Its programs are in the cache now; the window that linked them goes with its context.
        window_->deleteLater();
        window_ = nullptr;
        prepare();
    });
    window_->show();
}

void QuickPromptPanel::endDrawingOutOfSight() {
    if (!outOfSightFrame_) return;
    QObject::disconnect(outOfSightFrame_);
    outOfSightFrame_ = {};
    window_->hide();
    window_->setFlags(panelFlags);
    window_->setProperty("drawnOutOfSight", false);
    window_->setProperty("_q_showWithoutActivating", false);
}

void QuickPromptPanel::present() {
    if (!window_) make();
    if (!window_) return;
    endDrawingOutOfSight();
    // Without a screen it stays where it was.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window_->setPosition(placement(screen->availableGeometry(), window_->size(), occupied ? occupied() : QRect()));
    window_->show();
    window_->raise();
    // It takes the keyboard, so Return and Ctrl+Backspace answer it; keys typed for another window
    // in its first moments answer nothing (PromptWindow::keyboardGrace).
    window_->requestActivate();
}

void QuickPromptPanel::dismiss() {
    if (!window_) return;
    endDrawingOutOfSight();
    window_->hide();
}

}  // namespace sentora
