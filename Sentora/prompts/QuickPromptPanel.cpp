#include "prompts/QuickPromptPanel.h"

#include <spdlog/spdlog.h>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>

#include "Log.h"
#include "prompts/PromptWindow.h"

namespace sentora {

QuickPromptPanel::QuickPromptPanel(QQmlEngine& engine, PromptWindow& content) : engine_(engine), content_(content) {}

QuickPromptPanel::~QuickPromptPanel() { delete window_.data(); }

QQuickWindow* QuickPromptPanel::window() const { return window_; }

void QuickPromptPanel::prepare() {
    if (window_) return;
    QQmlComponent component(&engine_, QUrl("qrc:/qt/qml/Sentora/PromptPanelWindow.qml"));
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
    window_->setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // Shown without being activated: typing in another window goes on there.
    window_->setProperty("_q_showWithoutActivating", true);
    window_->resize(initialSize.width(), std::max(initialSize.height(), window_->height()));
}

void QuickPromptPanel::present() {
    prepare();
    if (!window_) return;
    // Without a screen it stays where it was.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window_->setPosition(placement(screen->availableGeometry(), window_->width()));
    window_->show();
    window_->raise();
}

void QuickPromptPanel::dismiss() {
    if (window_) window_->hide();
}

}  // namespace sentora
