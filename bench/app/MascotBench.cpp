// What the 3D mascot costs on screen: a window showing the figure at rest for a minute (goal: no
// frame drawn, CPU ≤ 0.3 % of a core) and the frames a second while it plays a reaction (goal: at
// most 30).

#include <benchmark/benchmark.h>

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <memory>

#include "BenchShell.h"
#include "kit/Kit.h"
#include "mascot/MascotView.h"
#include "menubar/MenuTracking.h"
#include "scheduling/BootClockScheduler.h"
#include "shell/AppModel.h"
#include "shell/FixedAppActivity.h"
#include "shell/StandInServices.h"

namespace sentora {
namespace {

constexpr int stillMs = 60'000;
constexpr int reactionMs = 700;
constexpr int settleCeilingMs = 30'000;

// A window with one mascot stage on the application's real clock, its entrance played out.
struct MascotWindow {
    BootClockScheduler scheduler;
    FixedAppActivity activity;
    MenuTracking menuTracking;
    StandInServices services;
    AppModel model{services, {scheduler, activity, menuTracking}};
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<FrameCounter> frames;
    MascotView* figure = nullptr;

    MascotWindow() {
        Kit::prepare(engine);
        engine.rootContext()->setContextProperty(QStringLiteral("appModel"), &model);
        QQmlComponent component(&engine);
        component.setData(
            "import QtQuick\nimport Sentora.Kit\nimport Sentora.Mascot\n"
            "Window { width: 320; height: 320; visible: true; color: Theme.windowFill\n"
            "  MascotViewHolder { id: holder; scheduler: appModel.scheduler }\n"
            "  MascotStage { anchors.centerIn: parent; connections: appModel.connections; scheduler: "
            "appModel.scheduler; holder: holder; size: 180; image: 'MascotAllGood' }\n"
            "}",
            QUrl(QStringLiteral("qrc:/mascot-bench.qml")));
        window.reset(qobject_cast<QQuickWindow*>(component.create()));
        if (!window) return;
        frames = std::make_unique<FrameCounter>(*window);
        frames->settle(settleCeilingMs);
        const auto views = window->findChildren<MascotView*>();
        figure = views.isEmpty() ? nullptr : views.front();
    }
};

void BM_MascotStill(benchmark::State& state) {
    MascotWindow shown;
    if (!shown.figure || !shown.figure->loaded()) {
        state.SkipWithError("the mascot's figure did not load");
        return;
    }
    FrameCounter::Watched seen;
    for (auto _ : state) seen = shown.frames->watch(stillMs);
    state.counters["frames"] = seen.frames;
    state.counters["cpu%"] = seen.cpuPercent();
}
BENCHMARK(BM_MascotStill)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_MascotReaction(benchmark::State& state) {
    MascotWindow shown;
    if (!shown.figure || !shown.figure->loaded()) {
        state.SkipWithError("the mascot's figure did not load");
        return;
    }
    FrameCounter::Watched seen;
    for (auto _ : state) {
        shown.figure->click();  // a hop, 0.75 s
        seen = shown.frames->watch(reactionMs);
        state.SetIterationTime(seen.cpuPerFrame());
    }
    state.counters["framesPerSecond"] = seen.framesPerSecond();
    state.counters["cpuMsPerFrame"] = seen.cpuPerFrame() * 1000;
}
BENCHMARK(BM_MascotReaction)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace sentora
