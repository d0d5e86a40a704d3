#include "menubar/MenuTracking.h"

#include <spdlog/spdlog.h>
#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <algorithm>
#include <utility>

#include "Log.h"

namespace sentora {

// Hears the application's menus show and hide, and holds the updates while any of its own is
// open: a submenu opening and closing inside an open menu changes nothing.
class MenuTracking::Watcher final : public QObject {
public:
    explicit Watcher(MenuTracking& tracking) : tracking_(tracking) {}

    bool eventFilter(QObject* object, QEvent* event) override {
        const auto type = event->type();
        if (type != QEvent::Show && type != QEvent::Hide) return false;
        auto* menu = qobject_cast<QMenu*>(object);
        if (!menu) return false;
        if (type == QEvent::Show) {
            if (tracking_.isApplicationMenu(*menu)) opened(menu);
        } else {
            closed(menu);
        }
        return false;
    }

    void opened(QObject* menu) {
        if (std::ranges::find(open_, menu) != open_.end()) return;
        open_.push_back(menu);
        // A menu destroyed while open sends no hide.
        if (!watched_.contains(menu)) {
            watched_.insert(menu);
            connect(menu, &QObject::destroyed, this, [this, menu] {
                watched_.remove(menu);
                closed(menu);
            });
        }
        if (open_.size() == 1) tracking_.menuOpened();
    }
    void closed(QObject* menu) {
        const auto found = std::ranges::find(open_, menu);
        if (found == open_.end()) return;
        open_.erase(found);
        if (open_.empty()) tracking_.menuClosed();
    }

private:
    MenuTracking& tracking_;
    std::vector<QObject*> open_;
    QSet<QObject*> watched_;
};

MenuTracking::MenuTracking() : watcher_(std::make_unique<Watcher>(*this)) {}

// The application forgets an event filter that is destroyed.
MenuTracking::~MenuTracking() = default;

void MenuTracking::install(QCoreApplication& application) {
    if (std::exchange(installed_, true)) return;
    application.installEventFilter(watcher_.get());
}

void MenuTracking::addApplicationMenu(QMenu& menu) { applicationMenus_.emplace_back(&menu); }

void MenuTracking::windowMenuOpened(QObject& menu) { watcher_->opened(&menu); }

void MenuTracking::windowMenuClosed(QObject& menu) { watcher_->closed(&menu); }

bool MenuTracking::isApplicationMenu(const QMenu& menu) const { return isApplicationMenu(menu, 0); }

bool MenuTracking::isApplicationMenu(const QMenu& menu, int depth) const {
    // Menus hung in each other round a loop would never end the climb.
    constexpr int deepestSubmenu = 16;
    if (std::ranges::any_of(applicationMenus_, [&menu](const QPointer<QMenu>& own) { return own == &menu; })) {
        return true;
    }
    if (depth > deepestSubmenu) return false;
    // Where the menu hangs: in a menu bar, or as a submenu of another menu.
    for (QObject* holder : menu.menuAction()->associatedObjects()) {
        if (qobject_cast<QMenuBar*>(holder)) return true;
        if (auto* parent = qobject_cast<QMenu*>(holder); parent && isApplicationMenu(*parent, depth + 1)) return true;
    }
    return false;
}

void MenuTracking::runOrHold(Update update) {
    if (holding_) {
        held_.push_back(std::move(update));
        return;
    }
    update();
}

void MenuTracking::runOrHold(const QObject* owner, Update update) {
    runOrHold([owner = QPointer<const QObject>(owner), update = std::move(update)] {
        if (owner) update();
    });
}

void MenuTracking::menuOpened() {
    holding_ = true;
    tolva::platform::logger("menu")->info("menu bar opened: holding UI updates");
}

void MenuTracking::menuClosed() {
    holding_ = false;
    auto held = std::move(held_);
    held_.clear();
    tolva::platform::logger("menu")->info("menu bar closed: applying {} held update(s)", held.size());
    for (auto& update : held) update();
}

}  // namespace sentora
