// What Home's live traffic chart costs while it moves: the main window on Home with a new rate
// sample every tenth of a second (ten times the store's pace), measured as process CPU per frame
// and frames a second. Run under a display (scripts/on-desktop build/bin/sentora-bench).

#include <benchmark/benchmark.h>

#include <QEventLoop>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTimer>

#include "BenchShell.h"
#include "connections/ConnectionStore.h"
#include "flow/FlowEvent.h"
#include "shell/AppCommands.h"
#include "shell/WindowRouter.h"

namespace sentora {
namespace {

constexpr int watchMs = 3000;
constexpr int tickMs = 100;

void BM_HomeLiveChartMoving(benchmark::State& state) {
    Shell shell;
    QQmlEngine engine;
    WindowRouter windows(engine);
    AppCommands commands(shell.model, windows);
    windows.setInitialProperties({{"model", QVariant::fromValue(&shell.model)},
                                  {"commands", QVariant::fromValue(&commands)},
                                  {"snapshot", false}});
    windows.open("main");
    auto* window = windows.window("main");
    int frames = 0;
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { ++frames; });

    auto& connections = shell.model.connections();
    tolva::FlowEvent flow;
    flow.id = tolva::UUID::random();
    flow.kind = tolva::FlowEvent::Kind::opened;
    flow.app.path = "/usr/bin/firefox";
    flow.remoteIP = "93.184.215.14";
    flow.remotePort = 443;
    flow.timestamp = shell.scheduler.now();
    connections.ingest(std::vector{flow});
    int second = 0;
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        shell.scheduler.advance(1);
        flow.kind = tolva::FlowEvent::Kind::stats;
        flow.timestamp = shell.scheduler.now();
        const auto wave = static_cast<std::uint64_t>(40'000 + 30'000 * ((second * 7) % 11) + 2'000 * (second % 60));
        flow.bytesIn += wave;
        flow.bytesOut += wave / 9;
        connections.ingest(std::vector{flow});
        connections.tickSecond(shell.scheduler.now());
        ++second;
    });
    ticks.start(tickMs);
    // Two minutes of samples first, so the chart is full.
    runFor(2000);
    while (second < 130) runFor(tickMs);

    double cpuPerFrame = 0;
    double framesPerSecond = 0;
    for (auto _ : state) {
        frames = 0;
        const double start = processSeconds();
        runFor(watchMs);
        const double cpu = processSeconds() - start;
        framesPerSecond = frames / (watchMs / 1000.0);
        cpuPerFrame = frames > 0 ? cpu / frames : 0;
        state.SetIterationTime(cpuPerFrame);
    }
    ticks.stop();
    state.counters["cpuMsPerFrame"] = cpuPerFrame * 1000;
    state.counters["framesPerSecond"] = framesPerSecond;
    window->close();
}
BENCHMARK(BM_HomeLiveChartMoving)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace sentora
