#pragma once

#include <QPointer>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

class QCoreApplication;
class QMenu;
class QObject;

namespace sentora {

// The hold on screen updates while one of the application's own menus is open (the tray's menu,
// a window's menu bar and their submenus): an update asked for meanwhile waits, and all waiting
// updates run in order when the last such menu closes. Context menus and the pop-ups of pickers
// inside a window hold nothing. Lives on the GUI thread.
class MenuTracking {
public:
    using Update = std::function<void()>;

    MenuTracking();
    ~MenuTracking();
    MenuTracking(const MenuTracking&) = delete;
    MenuTracking& operator=(const MenuTracking&) = delete;

    // Watches every menu of the application as it shows and hides; a second call does nothing.
    void install(QCoreApplication& application);
    // A menu that is the application's own without sitting in a menu bar: the tray's.
    void addApplicationMenu(QMenu& menu);
    // Whether a menu opening holds the updates: a menu added above, a menu of a menu bar, or a
    // submenu of either.
    bool isApplicationMenu(const QMenu& menu) const;
    // A menu of a window's own Qt Quick menu bar opened or closed: a pop-up inside the window,
    // which no show or hide event announces, so the window tells.
    void windowMenuOpened(QObject& menu);
    void windowMenuClosed(QObject& menu);

    bool isHolding() const { return holding_; }
    // Runs `update` now, or when the open menu closes.
    void runOrHold(Update update);
    // The same for work on `owner`: when the owner is gone by the time it runs, it does nothing.
    void runOrHold(const QObject* owner, Update update);

    // An application menu began or ended being tracked.
    void menuOpened();
    void menuClosed();
    std::size_t heldCount() const { return held_.size(); }

private:
    class Watcher;

    bool isApplicationMenu(const QMenu& menu, int depth) const;

    bool installed_ = false;
    bool holding_ = false;
    std::vector<Update> held_;
    std::vector<QPointer<QMenu>> applicationMenus_;
    std::unique_ptr<Watcher> watcher_;
};

}  // namespace sentora
