#pragma once

#include <sys/resource.h>

#include <QEventLoop>
#include <QTimer>

#include "menubar/MenuTracking.h"
#include "scheduling/ManualScheduler.h"
#include "shell/AppModel.h"
#include "shell/FixedAppActivity.h"
#include "shell/StandInServices.h"
#include "shell/WindowRouter.h"

namespace sentora {

// The model on stand-in services and a manual clock, as snapshot mode draws it.
struct Shell {
    ManualScheduler scheduler;
    FixedAppActivity activity;
    MenuTracking menuTracking;
    StandInServices services;
    AppModel model{services, {scheduler, activity, menuTracking}};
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

// Closes the welcome window that the main window's start-up opens beside it (set-up never
// finished, program run from outside the install prefix), so a page's figures are its own.
inline void closeWelcome(WindowRouter& windows) {
    if (auto* welcome = windows.window("welcome")) welcome->close();
}

}  // namespace sentora
