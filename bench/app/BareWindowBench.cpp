// The floor under the window's figures: a bare Qt Quick window of the main window's size, under
// the same renderer, drawing about what Home draws (a full-window backdrop, translucent rounded
// cards over most of it, 130 lines of text) and changing one of its texts once a second, as the
// traffic figures change Home's. Its CPU is the least a window of that much drawing costs here;
// run it beside BM_WindowUnderTraffic (scripts/on-desktop taskset -c 0,1 build/bin/sentora-bench
// --benchmark_filter='BareWindow|WindowUnderTraffic').

#include <benchmark/benchmark.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <memory>

#include "BenchShell.h"
#include "ThreadTimes.h"

namespace sentora {
namespace {

constexpr int measuredMs = 30'000;

constexpr const char* bareWindow = R"(
import QtQuick
Window {
    width: 1100; height: 860; visible: true; color: "#141019"
    property int second: 0
    Timer { interval: 1000; repeat: true; running: true; onTriggered: second += 1 }
    Rectangle {
        anchors.fill: parent
        layer.enabled: true
        gradient: Gradient { GradientStop { position: 0; color: "#3b2466" } GradientStop { position: 1; color: "#141019" } }
    }
    Grid {
        x: 20; y: 20; columns: 4; spacing: 16
        Repeater {
            model: 16
            Rectangle {
                width: 250; height: 190; radius: 14
                color: Qt.rgba(1, 1, 1, 0.06); border.color: Qt.rgba(1, 1, 1, 0.12)
                Column {
                    x: 14; y: 12; spacing: 4
                    Repeater {
                        model: 8
                        Text {
                            required property int index
                            text: index === 0 && parent.parent.index === 0 ? "Connections today " + second
                                                                           : "A line of the card, number " + index
                            color: "white"; font.pixelSize: 14
                        }
                    }
                }
                required property int index
            }
        }
    }
}
)";

// The bare window for `measuredMs`: the process's CPU, split as the window benchmarks split it.
void BM_BareWindowOnceASecond(benchmark::State& state) {
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(bareWindow, QUrl());
    std::unique_ptr<QObject> made(component.create());
    auto* window = qobject_cast<QQuickWindow*>(made.get());
    if (!window) {
        state.SkipWithError("the bare window was not made");
        return;
    }
    runFor(3000);  // past its first frames
    int frames = 0;
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&frames] { ++frames; });
    for (auto _ : state) {
        const double cpuBefore = processSeconds();
        const auto threadsBefore = ThreadTimes::now();
        runFor(measuredMs);
        const auto threads = ThreadTimes::now() - threadsBefore;
        const double seconds = measuredMs / 1000.0;
        const double cpu = processSeconds() - cpuBefore;
        state.SetIterationTime(cpu);
        state.counters["cpuPercentOfCore"] = cpu / seconds * 100;
        state.counters["guiCpuPercent"] = threads.gui / seconds * 100;
        state.counters["drawingCpuPercent"] = threads.drawing / seconds * 100;
        state.counters["framesPerSecond"] = frames / seconds;
        state.counters["cpuMsPerFrame"] = frames > 0 ? cpu / frames * 1000 : 0;
    }
}
BENCHMARK(BM_BareWindowOnceASecond)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace sentora
