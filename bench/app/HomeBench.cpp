// What Home costs on screen: still, its store ticking each second without traffic as the running
// application's does (goal: no frame at all), and while its live traffic chart moves
// with a new rate sample every tenth of a second (ten times the store's pace), as process CPU per
// frame and frames a second; and what the view pays when the week's figures change. Run under a
// display (scripts/on-desktop build/bin/sentora-bench).

#include <benchmark/benchmark.h>

#include <algorithm>

#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include "BenchShell.h"
#include "ThreadTimes.h"
#include "connections/ConnectionStore.h"
#include "flow/FlowEvent.h"
#include "home/HomeState.h"

namespace sentora {
namespace {

constexpr int watchMs = 3000;
constexpr int tickMs = 100;

// The main window on Home over one flow whose bytes grow in waves, a sample a tick; scrolled to
// its end (the live chart, the week and the apps in view) or left at its top (the chart below).
enum class Scrolled { toTop, toEnd };

struct HomeOnScreen {
    ShellWindows app{QVariantMap{{"snapshot", false}}};
    QQuickWindow* window = app.open("main");
    FrameCounter frames{*window};
    tolva::FlowEvent flow;
    int second = 0;

    explicit HomeOnScreen(Scrolled scrolled = Scrolled::toEnd) {
        flow.id = tolva::UUID::random();
        flow.kind = tolva::FlowEvent::Kind::opened;
        flow.app.path = "/usr/bin/firefox";
        flow.remoteIP = "93.184.215.14";
        flow.remotePort = 443;
        flow.timestamp = app.shell.scheduler.now();
        app.shell.model.connections().ingest(std::vector{flow});
        // Two minutes of samples, so the chart is full.
        for (int i = 0; i < 130; ++i) tick();
        runFor(2000);
        // Laid out by now.
        if (scrolled == Scrolled::toEnd) {
            if (auto* scroll = window->findChild<QQuickItem*>("homeScroll")) {
                const auto end = scroll->property("contentHeight").toDouble() - scroll->height();
                scroll->setProperty("contentY", std::max(0.0, end));
                runFor(500);
            }
        }
    }
    ~HomeOnScreen() { window->close(); }

    // A second without traffic: the store still takes its sample.
    void quietTick() {
        app.shell.scheduler.advance(1);
        app.shell.model.connections().tickSecond(app.shell.scheduler.now());
    }

    void tick() {
        auto& connections = app.shell.model.connections();
        app.shell.scheduler.advance(1);
        flow.kind = tolva::FlowEvent::Kind::stats;
        flow.timestamp = app.shell.scheduler.now();
        const auto wave = static_cast<std::uint64_t>(40'000 + 30'000 * ((second * 7) % 11) + 2'000 * (second % 60));
        flow.bytesIn += wave;
        flow.bytesOut += wave / 9;
        connections.ingest(std::vector{flow});
        connections.tickSecond(app.shell.scheduler.now());
        ++second;
    }

    struct Watched {
        FrameCounter::Watched drawn;
        ThreadTimes threads;
    };
    // Frames drawn and CPU used while the loop runs for `watchMs`.
    Watched watch() {
        const auto threadsAtStart = ThreadTimes::now();
        const auto drawn = frames.watch(watchMs);
        return {drawn, ThreadTimes::now() - threadsAtStart};
    }
};

void BM_HomeStill(benchmark::State& state) {
    HomeOnScreen home;
    // Two minutes without traffic first, so the chart shows none.
    for (int i = 0; i < 130; ++i) home.quietTick();
    runFor(1000);
    QTimer seconds;
    QObject::connect(&seconds, &QTimer::timeout, [&] { home.quietTick(); });
    seconds.start(1000);
    HomeOnScreen::Watched seen{};
    for (auto _ : state) seen = home.watch();
    seconds.stop();
    state.counters["frames"] = seen.drawn.frames;
    state.counters["cpu%"] = seen.drawn.cpuPercent();
}
BENCHMARK(BM_HomeStill)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_HomeLiveChartMoving(benchmark::State& state) {
    HomeOnScreen home(static_cast<Scrolled>(state.range(0)));
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&] { home.tick(); });
    ticks.start(tickMs);
    HomeOnScreen::Watched seen{};
    for (auto _ : state) {
        seen = home.watch();
        state.SetIterationTime(seen.drawn.cpuPerFrame());
    }
    ticks.stop();
    const int frames = seen.drawn.frames;
    const auto perFrame = [frames](double seconds) { return frames > 0 ? seconds / frames * 1000 : 0; };
    state.counters["cpuMsPerFrame"] = seen.drawn.cpuPerFrame() * 1000;
    state.counters["guiMsPerFrame"] = perFrame(seen.threads.gui);
    state.counters["drawingMsPerFrame"] = perFrame(seen.threads.drawing);
    state.counters["framesPerSecond"] = seen.drawn.framesPerSecond();
}
// 1: the chart in view (the figure that counts); 0: below the fold, where a sample should draw
// no frame.
BENCHMARK(BM_HomeLiveChartMoving)
    ->Arg(static_cast<int>(Scrolled::toEnd))
    ->Arg(static_cast<int>(Scrolled::toTop))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The week on the heat map changing: the GUI thread's time from the new figures to every cell's
// bindings having taken them (alternately the sample week and the empty one).
void BM_HomeHeatMapRefresh(benchmark::State& state) {
    HomeOnScreen home;
    auto* homeState = home.window->findChild<HomeState*>();
    if (!homeState) {
        state.SkipWithError("Home's state is not in the main window");
        return;
    }
    bool sample = false;
    for (auto _ : state) {
        sample = !sample;
        homeState->setProperty("snapshot", sample);
        homeState->refresh();
    }
    homeState->setProperty("snapshot", false);
}
BENCHMARK(BM_HomeHeatMapRefresh)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sentora
