// The application's CPU under traffic, linked to the filter daemon on its simulated source: a
// minute still and a minute at 200 new connections a second, with only its tray icon shown
// (goals: ≤ 0.1 % and ≤ 1 % of a core), and at 200 a second with the main window shown on Home
// and on the Activity page (goals: ≤ 2.8 % and ≤ 5 %). The filter's own CPU is reported beside
// each: the run without the application. Needs a display with a tray:
// scripts/on-desktop taskset -c 0,1 build/bin/sentora-bench --benchmark_filter=UnderTraffic.

#include <benchmark/benchmark.h>

#include <QEventLoop>
#include <QProcess>
#include <QQuickWindow>
#include <QSystemTrayIcon>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <memory>

#include "BenchShell.h"
#include "LinkAddress.h"
#include "ThreadTimes.h"
#include "TrafficServices.h"
#include "database/TolvaDatabase.h"
#include "firewall/Firewall.h"
#include "foundation/UUID.h"
#include "link/TolvaIDs.h"
#include "menubar/MenuTracking.h"
#include "navigation/Page.h"
#include "rules/RuleStore.h"
#include "scheduling/BootClockScheduler.h"
#include "shell/AppModel.h"
#include "shell/FixedAppActivity.h"
#include "shell/TrayEntry.h"
#include "support/TemporaryFolder.h"

namespace sentora {
namespace {

constexpr double measuredSeconds = 60;
// Flows start a second in and run long enough to cover the link's start and the measure.
constexpr double flowsFrom = 1;
constexpr double flowsFor = measuredSeconds + 40;

// A scenario of `perSecond` new flows a second, spread evenly, each to its own address.
void writeScenario(const std::filesystem::path& file, int perSecond) {
    std::ofstream out(file);
    out << "[";
    const int count = static_cast<int>(perSecond * flowsFor);
    for (int index = 0; index < count; ++index) {
        const double at = flowsFrom + static_cast<double>(index) / perSecond;
        out << (index ? "," : "") << R"({"at": )" << at << R"(, "open": {"id": ")" << tolva::UUID::random().uuidString()
            << R"(", "pid": 1, "host": "198.51.100.)" << index % 250 << R"(", "hostname": "host)" << index % 500
            << R"(.example.com", "port": 443}})";
    }
    out << "]";
}

// The filter daemon playing `perSecond` new flows a second, and the application linked to it,
// as its program runs (the boot-time clock, its tray entry), in the activity given.
struct LinkedApplication {
    LinkedApplication(int perSecond, bool active) : activity(active) {
        writeScenario(filterFolder / "flows.json", perSecond);
        if (auto silent = allowUndecidedSilently(appFolder / "tolva.sqlite"); !silent) {
            failure = "the settings could not be stored: " + silent.error().message;
            return;
        }
        startWithFolder(filter, filterFolder.path(), TOLVA_FILTER_PROGRAM,
                        {"--application", QString::fromStdString(std::filesystem::read_symlink("/proc/self/exe")),
                         "--scenario", QString::fromStdString((filterFolder / "flows.json").string())});
        services = std::make_unique<TrafficServices>(
            *tolva::platform::LinkAddress::forService(tolva::TolvaIDs::filterMachService(), filterFolder.path()),
            appFolder / "tolva.sqlite", scheduler);
        model = std::make_unique<AppModel>(*services, AppModel::Context{scheduler, activity, menuTracking});
    }
    ~LinkedApplication() {
        filter.terminate();
        filter.waitForFinished(5000);
    }

    // Once the link is up and, under traffic, the flows arrive.
    bool linked(bool traffic) {
        QEventLoop ready;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (model->firewall().linkConnected() && (!traffic || model->eventsReceived() > 0)) ready.quit();
        });
        poll.start(100);
        QTimer::singleShot(30'000, &ready, &QEventLoop::quit);
        ready.exec();
        return model->firewall().linkConnected();
    }

    // What the application and the filter used over the measure, and what arrived.
    // The process's share is split into its GUI thread's and the drawing's (the render thread
    // and the software rasteriser); the rest is the link's and the stores' own threads.
    struct Measure {
        double cpuPercent = 0;
        double guiCpuPercent = 0;
        double drawingCpuPercent = 0;
        double filterCpuPercent = 0;
        double eventsPerSecond = 0;
    };
    Measure measure() {
        const auto eventsBefore = model->eventsReceived();
        const double cpuBefore = processSeconds();
        const auto threadsBefore = ThreadTimes::now();
        const double filterBefore = processSecondsOf(filter.processId());
        runFor(static_cast<int>(measuredSeconds * 1000));
        const auto threads = ThreadTimes::now() - threadsBefore;
        const auto percent = [](double seconds) { return seconds / measuredSeconds * 100; };
        return {.cpuPercent = percent(processSeconds() - cpuBefore),
                .guiCpuPercent = percent(threads.gui),
                .drawingCpuPercent = percent(threads.drawing),
                .filterCpuPercent = percent(processSecondsOf(filter.processId()) - filterBefore),
                .eventsPerSecond = static_cast<double>(model->eventsReceived() - eventsBefore) / measuredSeconds};
    }

    // Why the application was not started; empty once it was.
    std::string failure;
    tolva::testing::TemporaryFolder filterFolder;
    tolva::testing::TemporaryFolder appFolder;
    QProcess filter;
    BootClockScheduler scheduler;
    FixedAppActivity activity;
    MenuTracking menuTracking;
    std::unique_ptr<TrafficServices> services;
    std::unique_ptr<AppModel> model;
};

void report(benchmark::State& state, const LinkedApplication::Measure& measured) {
    state.SetIterationTime(measured.cpuPercent * measuredSeconds / 100);
    state.counters["cpuPercentOfCore"] = measured.cpuPercent;
    state.counters["guiCpuPercent"] = measured.guiCpuPercent;
    state.counters["drawingCpuPercent"] = measured.drawingCpuPercent;
    state.counters["filterCpuPercentOfCore"] = measured.filterCpuPercent;
    state.counters["eventsPerSecond"] = measured.eventsPerSecond;
}

// The application with its tray icon and no window open, over a minute; reports the share of
// one core the whole process used (goals: ≤ 0.1 % still, ≤ 1 % at 200 new connections a second).
void BM_TrayOnly(benchmark::State& state) {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        state.SkipWithError("no tray: run under scripts/on-desktop");
        return;
    }
    const int perSecond = static_cast<int>(state.range(0));
    for (auto _ : state) {
        LinkedApplication app(perSecond, false);
        if (!app.failure.empty()) return state.SkipWithError(app.failure.c_str());
        ModelWindows shown(*app.model);
        TrayEntry tray(*app.model, shown.commands, shown.windows);
        app.model->start();
        if (!app.linked(perSecond > 0)) {
            state.SkipWithError("the filter daemon did not link");
            return;
        }
        runFor(2000);  // past the start-up's own work
        report(state, app.measure());
    }
}
BENCHMARK(BM_TrayOnly)->Arg(0)->Arg(200)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// The main window shown and in front on Home or on the Activity page (its cards), at 200 new
// connections a second (goals: ≤ 2.8 % and ≤ 5 % of a core), with the frames it drew.
void BM_WindowUnderTraffic(benchmark::State& state, Page page) {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        state.SkipWithError("no tray: run under scripts/on-desktop");
        return;
    }
    constexpr int perSecond = 200;
    for (auto _ : state) {
        LinkedApplication app(perSecond, true);
        if (!app.failure.empty()) return state.SkipWithError(app.failure.c_str());
        ModelWindows shown(*app.model, {{"startPage", static_cast<int>(page)}});
        TrayEntry tray(*app.model, shown.commands, shown.windows);
        // The main window's start-up opens the welcome window beside it (set-up never
        // finished): closed as it opens, so that the figures are the page's own.
        QObject::connect(&shown.windows, &WindowRouter::windowOpened, &shown.windows, [&](const QString& id) {
            if (id == "welcome") shown.windows.window(id)->close();
        });
        shown.windows.open("main");
        auto* window = shown.windows.window("main");
        if (!window) {
            state.SkipWithError("the main window was not made");
            return;
        }
        if (!app.linked(true)) {
            state.SkipWithError("the filter daemon did not link");
            return;
        }
        runFor(5000);  // past the start-up's own work and the first rows' entrance
        // Reported from the render thread, counted on this one.
        int frames = 0;
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [&frames] { ++frames; });
        report(state, app.measure());
        state.counters["framesPerSecond"] = frames / measuredSeconds;
        window->close();
    }
}
void BM_WindowUnderTrafficOnHome(benchmark::State& state) { BM_WindowUnderTraffic(state, Page::home); }
void BM_WindowUnderTrafficOnActivity(benchmark::State& state) { BM_WindowUnderTraffic(state, Page::connections); }
BENCHMARK(BM_WindowUnderTrafficOnHome)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WindowUnderTrafficOnActivity)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace sentora
