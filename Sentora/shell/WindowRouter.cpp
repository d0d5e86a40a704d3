#include "shell/WindowRouter.h"

#include <spdlog/spdlog.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <utility>

#include "Log.h"
#include "kit/Kit.h"
#include "shell/AfterFrame.h"
#include "shell/HeapTrim.h"
#include "shell/UnseenWindowRelease.h"
#include "shell/WindowPlacement.h"

namespace sentora {

WindowRouter::WindowRouter(QQmlEngine& engine, QObject* parent) : QObject(parent), engine_(engine) {
    Kit::prepare(engine_);
}

WindowRouter::~WindowRouter() {
    // Left to a later event loop, a window's animations would run on after its engine was gone.
    for (auto& window : made_) {
        // Nothing held opens, and nothing is trimmed, as the router goes.
        if (window) window->disconnect(this);
        delete window.data();
    }
}

QString WindowRouter::windowType(const QString& id) {
    static const std::map<QString, QString> types = {
        {"main", "Shell/MainWindow"},
        {"welcome", "Shell/WelcomeWindow"},
        {"setup", "Shell/SetupPageSnapshot"},
        {"setup-cards", "Shell/SetupCardsSnapshot"},
        {"help", "Shell/HelpWindow"},
        {"about", "Shell/AboutWindow"},
        {"settings", "Shell/SettingsWindow"},
        {"menubar", "Shell/ControlCenterWindow"},
        {"gallery", "Gallery/GalleryWindow"},
        {"gallery-tiles", "Gallery/GalleryTilesSnapshot"},
        {"gallery-cards", "Gallery/GalleryCardsSnapshot"},
        {"gallery-glass", "Gallery/GalleryGlassSnapshot"},
        {"gallery-empty", "Gallery/GalleryEmptySnapshot"},
        {"gallery-confirm", "Gallery/GalleryConfirmSnapshot"},
        {"gallery-backdrops", "Gallery/GalleryBackdropsSnapshot"},
        {"gallery-status", "Gallery/GalleryStatusSnapshot"},
        {"gallery-icons", "Gallery/GalleryIconsSnapshot"},
        {"mascots", "Gallery/GalleryMascotsSnapshot"},
        {"mascot-pictures", "Gallery/GalleryMascotPicturesSnapshot"},
        {"rule-import", "Shell/RuleImportSnapshot"},
        {"lan", "Shell/LANSnapshot"},
        {"update-status", "Shell/UpdateStatusSnapshot"},
        {"wifi", "Shell/WiFiSnapshot"},
    };
    auto found = types.find(id);
    return found == types.end() ? QString() : found->second;
}

QQuickWindow* WindowRouter::window(const QString& id) const {
    auto found = windows_.find(id);
    return found == windows_.end() ? nullptr : found->second.data();
}

void WindowRouter::open(const QString& id) {
    if (auto* open = window(id)) {
        open->show();
        open->raise();
        open->requestActivate();
        return;
    }
    // Asked for by a window's own start-up while it is being made: it opens after that window's
    // first frame. On a software renderer the GUI thread waits through each window's first
    // frame (shaders compile in it), and the window being made is the one asked for first.
    if (making_) {
        held_.append(id);
        return;
    }
    const auto type = windowType(id);
    if (type.isEmpty()) {
        tolva::platform::logger("app")->error("no window named {}", id.toStdString());
        return;
    }
    QQmlComponent component(&engine_, QUrl(QStringLiteral("qrc:/qt/qml/Sentora/%1.qml").arg(type)));
    // Qt 6.4 crashes when a component that did not load is asked for its object.
    making_ = true;
    auto* made =
        component.isError() ? nullptr : qobject_cast<QQuickWindow*>(component.createWithInitialProperties(properties_));
    making_ = false;
    auto held = std::exchange(held_, {});
    if (!made) {
        tolva::platform::logger("app")->error("window {} failed: {}", id.toStdString(),
                                              component.errorString().toStdString());
        for (const auto& other : held) open(other);
        return;
    }
    // A window closed by the user is made anew when asked for again, even before its deletion
    // has run: shown again, it would be deleted under the user's eyes.
    made->setFlag(Qt::Window);
    QObject::connect(made, &QQuickWindow::visibleChanged, this, [this, id, made] {
        if (made->isVisible()) return;
        if (auto found = windows_.find(id); found != windows_.end() && found->second == made) windows_.erase(found);
        made->deleteLater();
    });
    // What the window held is free once its children are gone too, after its own destruction.
    QObject::connect(made, &QObject::destroyed, this, [this] {
        QMetaObject::invokeMethod(this, &WindowRouter::releaseWhatWasLeft, Qt::QueuedConnection);
    });
    UnseenWindowRelease::follow(*made);
    std::erase_if(made_, [](const auto& window) { return window.isNull(); });
    made_.emplace_back(made);
    windows_[id] = made;
    // Tool windows (the control centre) place themselves at what opened them; the others open in
    // front of the main window, one over the other rather than side by side at the corner.
    if (!made->flags().testFlag(Qt::Tool)) {
        if (id != "main") WindowPlacement::openInFrontOf(*made, window("main"));
        WindowPlacement::keepOnScreen(*made);
    }
    made->show();
    made->requestActivate();
    Q_EMIT windowOpened(id);
    if (!held.isEmpty()) openAfterFirstFrame(*made, std::move(held));
}

void WindowRouter::releaseWhatWasLeft() {
    // The script objects the window's items owned, then the compiled types no other window
    // uses (a main window's pages weigh tens of megabytes; reopening loads them again from the
    // program's compiled units), then the heap's free pages.
    engine_.collectGarbage();
    engine_.trimComponentCache();
    returnFreedMemory();
}

void WindowRouter::openAfterFirstFrame(QQuickWindow& first, QStringList ids) {
    afterNextFrame(first, *this, [this, ids = std::move(ids)] {
        for (const auto& id : ids) open(id);
    });
}

}  // namespace sentora
