// The application's weight: resident memory with its main window open, at rest and after
// 100,000 events from the filter (goal: 220 MB with the window open), as on an everyday launch
// (the welcome window closed), on Home and on the Activity page. Also what the window's layers and painted items hold;
// with SENTORA_SCENE_WEIGHT set, the largest of them are listed on stderr.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QQuickWindow>

#include "BenchShell.h"
#include "EventBurst.h"
#include "SceneWeight.h"
#include "navigation/Navigation.h"
#include "navigation/Page.h"

namespace sentora {
namespace {

// Draws the window again and waits for the frame.
void redraw(QQuickWindow& window) {
    window.requestUpdate();
    waitForFrame(window);
}

// The main window opened and drawn, once the welcome window it opens beside it (closed as it
// opened) is deleted and what it held let go.
QQuickWindow* openSettled(ShellWindows& app) {
    auto* window = app.open("main");
    redraw(*window);
    QCoreApplication::processEvents();
    redraw(*window);
    return window;
}

// The main window opened on `page`.
void residentWith100000Events(benchmark::State& state, Page page) {
    for (auto _ : state) {
        ShellWindows app({{"startPage", static_cast<int>(page)}});
        auto& shell = app.shell;
        auto* window = openSettled(app);
        burst::recordFigures(state, burst::atRest);
        const auto scene = SceneWeight::of(*window);
        state.counters["layersMB"] = scene.layerMegabytes;
        state.counters["paintedMB"] = scene.paintedMegabytes;
        if (qEnvironmentVariableIsSet("SENTORA_SCENE_WEIGHT")) scene.print(stderr, 30);
        std::vector<tolva::UUID> flows;
        for (std::size_t first = 0; first < burst::totalEvents; first += burst::batchSize) {
            shell.model.receiveEvents(burst::batchAt(first, burst::batchSize, flows));
            shell.scheduler.advance(0.1);
            QCoreApplication::processEvents();
        }
        shell.scheduler.advance(5);
        redraw(*window);
        burst::recordFigures(state, burst::afterBurst);
        window->close();
        QCoreApplication::processEvents();
    }
}
void BM_ResidentWith100000Events(benchmark::State& state) { residentWith100000Events(state, Page::home); }
BENCHMARK(BM_ResidentWith100000Events)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same on the Activity page, whose list shows the destinations the events made.
void BM_ResidentWith100000EventsOnActivity(benchmark::State& state) {
    residentWith100000Events(state, Page::connections);
}
BENCHMARK(BM_ResidentWith100000EventsOnActivity)->Unit(benchmark::kMillisecond)->Iterations(1);

// At rest on the Activity page after Home was shown and left: what Home's 3D mascot keeps when
// its page is gone.
void BM_ResidentOnActivityAfterHome(benchmark::State& state) {
    for (auto _ : state) {
        ShellWindows app({{"startPage", static_cast<int>(Page::home)}});
        auto* window = openSettled(app);
        app.shell.model.navigation().setPageRequest(PageRequest{Page::connections});
        QCoreApplication::processEvents();
        app.shell.scheduler.advance(5);
        // A second of frames: the page switch's fade ends and the old page is let go.
        for (int frame = 0; frame < 60; ++frame) {
            redraw(*window);
            QCoreApplication::processEvents();
        }
        burst::recordFigures(state, burst::atRest);
        window->close();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_ResidentOnActivityAfterHome)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace sentora
