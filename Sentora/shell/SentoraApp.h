#pragma once

#include <memory>

#include "link/FilterSetup.h"
#include "shell/OutsidePeers.h"

class QQmlEngine;
class QQuickWindow;

namespace sentora {

class AppCommands;
class AppModel;
class BootClockScheduler;
class FirstFrameWarmup;
class LiveServices;
class MenuTracking;
class PromptWindow;
class QuickPromptPanel;
class QtAppActivity;
class TrayEntry;
class WindowRouter;

// The running application: its one model, its windows and its tray entry. At launch only the
// main window opens; the others open when something asks for them by identifier.
class SentoraApp {
public:
    explicit SentoraApp(FilterSetup filter, OutsidePeers peers = {});
    ~SentoraApp();

    // Opens the main window and places the tray entry.
    void launch();

    AppModel& model() { return *model_; }
    WindowRouter& windows() { return *windows_; }
    AppCommands& commands() { return *commands_; }
    // Null when the desktop has no tray.
    TrayEntry* tray() { return tray_.get(); }
    // The prompt panel's window; null until it is first drawn.
    QQuickWindow* promptPanelWindow() const;

private:
    std::unique_ptr<BootClockScheduler> scheduler_;
    std::unique_ptr<QtAppActivity> activity_;
    std::unique_ptr<MenuTracking> menuTracking_;
    std::unique_ptr<LiveServices> services_;
    std::unique_ptr<AppModel> model_;
    std::unique_ptr<QQmlEngine> engine_;
    // Whether this build drew its windows before, so that Qt's program cache holds their programs.
    bool drawnBefore_ = false;
    std::unique_ptr<FirstFrameWarmup> warmup_;
    std::unique_ptr<WindowRouter> windows_;
    std::unique_ptr<PromptWindow> promptWindow_;
    QuickPromptPanel* promptPanel_ = nullptr;  // the prompt queue's
    std::unique_ptr<AppCommands> commands_;
    std::unique_ptr<TrayEntry> tray_;
};

}  // namespace sentora
