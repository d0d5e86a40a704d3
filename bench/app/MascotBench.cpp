// What the 3D mascot costs on screen: a window showing the figure at rest for a minute (goal: no
// frame drawn, CPU ≤ 0.3 % of a core) and the frames a second while it plays a reaction (goal: at
// most 30).

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QEventLoop>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTimer>
#include <memory>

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
constexpr int quietMs = 1000;
constexpr int pollMs = 100;
constexpr int settleCeilingMs = 30'000;

double processSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void runFor(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// A window with one mascot stage on the application's real clock, its entrance played out.
struct MascotWindow {
    BootClockScheduler scheduler;
    FixedAppActivity activity;
    MenuTracking menuTracking;
    StandInServices services;
    AppModel model{services, {scheduler, activity, menuTracking}};
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
    MascotView* figure = nullptr;
    int frames = 0;

    MascotWindow() {
        Kit::prepare(engine);
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine.rootContext()->setContextProperty(QStringLiteral("appModel"), &model);
        QQmlComponent component(&engine);
        component.setData(
            "import QtQuick\nimport Sentora\n"
            "Window { width: 320; height: 320; visible: true; color: Theme.windowFill\n"
            "  MascotStage { anchors.centerIn: parent; app: appModel; size: 180; image: 'MascotAllGood' }\n"
            "}",
            QUrl(QStringLiteral("qrc:/mascot-bench.qml")));
        window.reset(qobject_cast<QQuickWindow*>(component.create()));
        if (!window) return;
        QObject::connect(window.get(), &QQuickWindow::frameSwapped, window.get(), [this] { ++frames; });
        int waited = 0;
        for (; frames == 0 && waited < settleCeilingMs; waited += pollMs) runFor(pollMs);
        for (; framesIn(quietMs) > 0 && waited < settleCeilingMs; waited += quietMs) {
        }
        const auto views = window->findChildren<MascotView*>();
        figure = views.isEmpty() ? nullptr : views.front();
    }

    int framesIn(int milliseconds) {
        frames = 0;
        runFor(milliseconds);
        return frames;
    }
};

void BM_MascotStill(benchmark::State& state) {
    MascotWindow shown;
    if (!shown.figure || !shown.figure->loaded()) {
        state.SkipWithError("the mascot's figure did not load");
        return;
    }
    int frames = 0;
    double cpu = 0;
    for (auto _ : state) {
        const double start = processSeconds();
        frames = shown.framesIn(stillMs);
        cpu = processSeconds() - start;
    }
    state.counters["frames"] = frames;
    state.counters["cpu%"] = cpu / (stillMs / 1000.0) * 100;
}
BENCHMARK(BM_MascotStill)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_MascotReaction(benchmark::State& state) {
    MascotWindow shown;
    if (!shown.figure || !shown.figure->loaded()) {
        state.SkipWithError("the mascot's figure did not load");
        return;
    }
    double framesPerSecond = 0;
    double cpuPerFrame = 0;
    for (auto _ : state) {
        shown.figure->click();  // a hop, 0.75 s
        const double start = processSeconds();
        const int frames = shown.framesIn(reactionMs);
        const double cpu = processSeconds() - start;
        framesPerSecond = frames / (reactionMs / 1000.0);
        cpuPerFrame = frames > 0 ? cpu / frames : 0;
        state.SetIterationTime(cpuPerFrame);
    }
    state.counters["framesPerSecond"] = framesPerSecond;
    state.counters["cpuMsPerFrame"] = cpuPerFrame * 1000;
}
BENCHMARK(BM_MascotReaction)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace sentora
