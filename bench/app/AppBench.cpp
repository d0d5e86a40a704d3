// The application's figures: how soon the main window draws its first frame, and what taking
// the filter's events costs the GUI thread.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QQuickWindow>
#include <algorithm>
#include <ctime>

#include "BenchShell.h"
#include "ProgramCache.h"
#include "flow/FlowEvent.h"
#include "shell/HeapTrim.h"
#include "shell/QmlModules.h"
#include "shell/SceneGraphSettings.h"

namespace sentora {
namespace {

// The main window on the sample model, as snapshot mode draws it, once its first frame is on
// screen.
QQuickWindow* openMain(ShellWindows& windows) {
    auto* window = windows.open("main");
    waitForFrame(*window);
    return window;
}

// From nothing to the main window's first frame on screen: the model, the QML engine, the
// window and its first rendering (goal: 1.0 s on 2 cores under Xvfb, for the whole program).
void BM_MainWindowFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        ShellWindows windows({{"snapshot", true}});
        auto* window = openMain(windows);
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        window->close();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_MainWindowFirstFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Name("MainWindowFirstFrame/cold");
BENCHMARK(BM_MainWindowFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// A main window closed by the user (the engine lets go of what only it used) and asked for
// again from the tray: the time to its new first frame.
void BM_MainWindowReopened(benchmark::State& state) {
    ShellWindows windows({{"snapshot", true}});
    QPointer<QQuickWindow> main = openMain(windows);
    for (auto _ : state) {
        main->close();
        while (main) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // The release its going queued.
        QCoreApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        main = openMain(windows);
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_MainWindowReopened)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

std::vector<tolva::FlowEvent> batchOf(std::size_t count) {
    std::vector<tolva::FlowEvent> batch(count);
    for (std::size_t index = 0; index < count; ++index) {
        auto& event = batch[index];
        event.id = tolva::UUID::random();
        event.kind = index % 3 == 0 ? tolva::FlowEvent::Kind::opened : tolva::FlowEvent::Kind::stats;
        event.app.path = "/usr/bin/curl";
        event.remoteIP = "93.184.216." + std::to_string(index % 250);
        event.remoteHost = "host" + std::to_string(index % 500) + ".example.com";
        event.remotePort = 443;
        event.bytesOut = 1200;
    }
    return batch;
}

// CPU seconds this thread has used: the machine is shared, so its wall clock says little.
double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// One second of intake at 10 batches of 5,000 events, on the GUI thread: each batch handed to
// the model as the link delivers it, flushed every half second. Reports the busy share of that
// second (goal ≤ 20 %) and the longest single piece of work, a hand-over or one scheduled task
// (goal ≤ 50 ms), both in CPU time of the thread.
void BM_IntakeOneSecond(benchmark::State& state) {
    Shell shell;
    const auto batch = batchOf(5000);
    double longest = 0;
    double totalBusy = 0;
    for (auto _ : state) {
        double busy = 0;
        for (int tenth = 0; tenth < 10; ++tenth) {
            auto copy = batch;  // the link hands over a decoded batch it no longer needs
            double started = threadSeconds();
            const auto piece = [&] {
                const double spent = threadSeconds() - started;
                busy += spent;
                longest = std::max(longest, spent);
            };
            shell.model.receiveEvents(std::move(copy));
            piece();
            // The flush and its pieces, each as the loop would run it.
            const double until = shell.scheduler.uptime() + 0.1;
            for (started = threadSeconds(); shell.scheduler.runNextBy(until); started = threadSeconds()) piece();
            shell.scheduler.advance(until - shell.scheduler.uptime());
        }
        state.SetIterationTime(busy);
        totalBusy += busy;
    }
    // Busy seconds per simulated second, as a percentage.
    state.counters["busyShare%"] = benchmark::Counter(totalBusy * 100, benchmark::Counter::kAvgIterations);
    state.counters["longestMs"] = longest * 1000;
}
BENCHMARK(BM_IntakeOneSecond)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sentora

int main(int argc, char** argv) {
    // The heap as the program sets it up.
    sentora::mapLargeBlocksApart();
    sentora::keepProgramCachePerCoreCount();
    // Without a display (test discovery, plain runs) Qt draws offscreen.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && !qEnvironmentVariableIsSet("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // As the program draws.
    sentora::applySceneGraphSettings();
    QApplication application(argc, argv);
    sentora::registerQmlModules();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
