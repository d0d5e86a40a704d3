#pragma once

#include <sys/resource.h>

#include <QEventLoop>
#include <QQuickWindow>
#include <QTimer>
#include <QVariantMap>

#include "menubar/MenuTracking.h"
#include "scheduling/ManualScheduler.h"
#include "shell/AppModel.h"
#include "shell/FixedAppActivity.h"
#include "shell/StandInServices.h"
#include "shell/WindowRouter.h"
#include "support/ModelWindows.h"

namespace sentora {

// The model on stand-in services and a manual clock, as snapshot mode draws it.
struct Shell {
    ManualScheduler scheduler;
    FixedAppActivity activity;
    MenuTracking menuTracking;
    StandInServices services;
    AppModel model{services, {scheduler, activity, menuTracking}};
};

// The shell's windows as the application opens them, each also given the benchmark's own
// initial properties (`snapshot`, `startPage`).
struct ShellWindows {
    explicit ShellWindows(QVariantMap properties = {}) : shown(shell.model, std::move(properties)) {
        // The main window's start-up opens the welcome window beside it after its first frame
        // (set-up never finished, program run from outside the install prefix): closed as it
        // opens, so that a page's figures are its own.
        QObject::connect(&shown.windows, &WindowRouter::windowOpened, &shown.windows, [this](const QString& id) {
            if (id == "welcome") shown.windows.window(id)->close();
        });
    }

    // Opens the window `id` and gives it back; null when it could not be made.
    QQuickWindow* open(const QString& id) {
        shown.windows.open(id);
        return shown.windows.window(id);
    }

    Shell shell;
    ModelWindows shown;
};

// CPU seconds the process has used, user and system.
inline double processSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Runs the event loop for a while.
inline void runFor(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until the window's next frame is on screen.
inline void waitForFrame(QQuickWindow& window) {
    QEventLoop loop;
    QObject::connect(&window, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit);
    loop.exec();
}

// The frames a window puts on screen, counted on the GUI thread (the render thread reports
// them). A QObject so that reports still queued when it goes are dropped with it.
class FrameCounter : public QObject {
public:
    explicit FrameCounter(QQuickWindow& window) {
        connect(&window, &QQuickWindow::frameSwapped, this, [this] { ++frames_; });
    }

    // What the window drew while the event loop ran for a stretch, and what the whole process
    // spent meanwhile.
    struct Watched {
        int frames = 0;
        double cpuSeconds = 0;
        double seconds = 0;

        double framesPerSecond() const { return frames / seconds; }
        double cpuPerFrame() const { return frames > 0 ? cpuSeconds / frames : 0; }
        // Of one core, in percent.
        double cpuPercent() const { return cpuSeconds / seconds * 100; }
    };

    // Frames drawn while the event loop runs for `milliseconds`.
    int framesIn(int milliseconds) {
        frames_ = 0;
        runFor(milliseconds);
        return frames_;
    }

    Watched watch(int milliseconds) {
        const double start = processSeconds();
        const int frames = framesIn(milliseconds);
        return {frames, processSeconds() - start, milliseconds / 1000.0};
    }

    // Waits for the first frame, then for a second without one: a loaded machine draws late.
    // Gives up after `ceilingMs`.
    void settle(int ceilingMs) {
        constexpr int pollMs = 100;
        constexpr int quietMs = 1000;
        int waited = 0;
        for (; frames_ == 0 && waited < ceilingMs; waited += pollMs) runFor(pollMs);
        for (; framesIn(quietMs) > 0 && waited < ceilingMs; waited += quietMs) {
        }
    }

private:
    int frames_ = 0;
};

}  // namespace sentora
