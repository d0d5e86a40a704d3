// What the kit's drawings cost once on screen: the gallery's cards page while nothing moves
// (goal: no frame drawn at all) and while one glass card slides back and forth.

#include <benchmark/benchmark.h>

#include <QPainter>
#include <QPropertyAnimation>
#include <QQuickItem>
#include <QQuickWindow>

#include "BenchShell.h"
#include "kit/Blur.h"

namespace sentora {
namespace {

// One soft shadow as the kit's painted items cast it: a rounded plate of 320×120 points with
// room for its spread, at two pixels per point, its shadow drawn moved beneath it. The first
// frame runs dozens of these.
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
    QImage target(layer.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        target.fill(Qt::transparent);
        QPainter painter(&target);
        painter.scale(scale, scale);
        Blur::drawShadow(painter, layer, QColor::fromRgbF(0, 0, 0, 0.35F), radius, {0, 6}, scale);
        painter.end();
        benchmark::DoNotOptimize(target.constBits());
    }
    state.counters["pixels"] = layer.width() * layer.height();
}
BENCHMARK(BM_ShadowBlur)->Unit(benchmark::kMillisecond);

constexpr int watchMs = 3000;
constexpr int settleCeilingMs = 20'000;

// The gallery's cards page on screen, its first frames drawn and its pictures loaded.
struct CardsPage {
    ShellWindows app{QVariantMap{{"snapshot", false}}};
    QQuickWindow* window = app.open("gallery-cards");
    FrameCounter frames{*window};

    CardsPage() { frames.settle(settleCeilingMs); }
    ~CardsPage() { window->close(); }
};

// Frames and CPU while nothing changes: a painted item draws only when a property changes.
void BM_GalleryStill(benchmark::State& state) {
    CardsPage page;
    FrameCounter::Watched seen;
    for (auto _ : state) seen = page.frames.watch(watchMs);
    state.counters["frames"] = seen.frames;
    state.counters["cpu%"] = seen.cpuPercent();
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
    FrameCounter::Watched seen;
    for (auto _ : state) {
        seen = page.frames.watch(watchMs);
        state.SetIterationTime(seen.cpuPerFrame());
    }
    state.counters["cpuMsPerFrame"] = seen.cpuPerFrame() * 1000;
    state.counters["framesPerSecond"] = seen.framesPerSecond();
}
BENCHMARK(BM_GalleryCardMoving)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace sentora
