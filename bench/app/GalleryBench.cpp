// What the kit's drawings cost once on screen: the gallery's cards page while nothing moves
// (goal: no frame drawn at all) and while one glass card slides back and forth.

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QPainter>
#include <QPropertyAnimation>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include "BenchShell.h"
#include "kit/Blur.h"
#include "shell/AppCommands.h"
#include "shell/WindowRouter.h"

namespace sentora {
namespace {

// One soft shadow as the kit's painted items blur it: a rounded plate of 320×120 points with
// room for its spread, at two pixels per point. The first frame runs dozens of these.
void BM_ShadowBlur(benchmark::State& state) {
    const double scale = 2;
    const double radius = 14;
    const int margin = static_cast<int>(Blur::reach(radius, scale) * scale);
    QImage layer(640 + 2 * margin, 240 + 2 * margin, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter painter(&layer);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(Qt::white);
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(QRectF(margin, margin, 640, 240), 40, 40);
    }
    for (auto _ : state) benchmark::DoNotOptimize(Blur::blurred(layer, radius, scale));
    state.counters["pixels"] = layer.width() * layer.height();
}
BENCHMARK(BM_ShadowBlur)->Unit(benchmark::kMillisecond);

constexpr int watchMs = 3000;
constexpr int quietMs = 1000;
constexpr int pollMs = 100;
constexpr int settleCeilingMs = 20'000;

// The gallery's cards page on screen, its first frames drawn and its pictures loaded.
struct CardsPage {
    Shell shell;
    QQmlEngine engine;
    WindowRouter windows{engine};
    AppCommands commands{shell.model, windows};
    QQuickWindow* window = nullptr;
    int frames = 0;

    CardsPage() {
        windows.setInitialProperties({{"model", QVariant::fromValue(&shell.model)},
                                      {"commands", QVariant::fromValue(&commands)},
                                      {"snapshot", false}});
        windows.open("gallery-cards");
        window = windows.window("gallery-cards");
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [this] { ++frames; });
        // Settled: the first frame drawn, then a second without one (a loaded machine draws late).
        int waited = 0;
        for (; frames == 0 && waited < settleCeilingMs; waited += pollMs) runFor(pollMs);
        for (; framesIn(quietMs) > 0 && waited < settleCeilingMs; waited += quietMs) {
        }
    }
    ~CardsPage() { window->close(); }

    int framesIn(int milliseconds) {
        frames = 0;
        runFor(milliseconds);
        return frames;
    }
};

// Frames and CPU while nothing changes: a painted item draws only when a property changes.
void BM_GalleryStill(benchmark::State& state) {
    CardsPage page;
    int frames = 0;
    double cpu = 0;
    for (auto _ : state) {
        const double start = processSeconds();
        frames = page.framesIn(watchMs);
        cpu = processSeconds() - start;
    }
    state.counters["frames"] = frames;
    state.counters["cpu%"] = cpu / (watchMs / 1000.0) * 100;
}
BENCHMARK(BM_GalleryStill)->Unit(benchmark::kMillisecond)->Iterations(1);

// One glass card sliding: what each frame costs the process, and how many frames a second come.
void BM_GalleryCardMoving(benchmark::State& state) {
    CardsPage page;
    auto* card = page.window->findChild<QQuickItem*>(QStringLiteral("movingCard"));
    if (!card) {
        state.SkipWithError("the gallery has no card named movingCard");
        return;
    }
    QPropertyAnimation slide(card, "x");
    slide.setDuration(1000);
    slide.setStartValue(card->x());
    slide.setEndValue(card->x() + 300);
    slide.setLoopCount(-1);
    slide.start();
    runFor(500);
    double cpuPerFrame = 0;
    double framesPerSecond = 0;
    for (auto _ : state) {
        const double start = processSeconds();
        const int frames = page.framesIn(watchMs);
        const double cpu = processSeconds() - start;
        framesPerSecond = frames / (watchMs / 1000.0);
        cpuPerFrame = frames > 0 ? cpu / frames : 0;
        state.SetIterationTime(cpuPerFrame);
    }
    state.counters["cpuMsPerFrame"] = cpuPerFrame * 1000;
    state.counters["framesPerSecond"] = framesPerSecond;
}
BENCHMARK(BM_GalleryCardMoving)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace sentora
