// The globe's figures: one frame while it turns (the land's buckets built again every frame),
// with the land, 280 arcs and 40 pins, at 1200 × 900 points and a pixel ratio of 1 and 2 (goal
// 16 ms; the CPU column counts every thread of the process, the raster engine's too), beside the
// same frame drawn by the painter alone, the floor of blending as many pixels and the floor of
// measuring and blending the same shapes' pixels by a bare loop; and the per-layout work over
// 10,000 destinations: the arcs kept, the ring of live traffic and the country tally (goal 2 ms
// each), the tally beside the floor of reading its hosts.

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <atomic>
#include <cstdint>
#include <thread>

#include "GlobeCoverageFloor.h"
#include "globe/CountryRing.h"
#include "globe/CountryTally.h"
#include "globe/GlobeArcs.h"
#include "globe/GlobeCache.h"
#include "globe/GlobeOverlays.h"
#include "globe/GlobeSamples.h"
#include "globe/LandDots.h"
#include "globe/PaintMemo.h"
#include "globe/PainterCanvas.h"
#include "globe/SoftRaster.h"
#include "locale/Locale.h"
#include "support/TestPaths.h"

namespace sentora {
namespace {

const LandDots& land() {
    static const LandDots dots = LandDots::read(std::string(TOLVA_SOURCE_DIR) + "/Sentora/Resources/LandDots.json");
    return dots;
}

// The benchmark's frame at a pixel ratio: the land, 280 arcs with their pins, the ring.
GlobeRenderer turningFrame(double ratio) {
    GlobeRenderer frame = GlobeSamples::frame(1200, 900);
    frame.arcs = GlobeSamples::spread(280);
    frame.arcs[4].appIcon = GlobeSamples::swatch(Qt::green);
    frame.arcs[3].logo = GlobeSamples::swatch(Qt::white);
    frame.selected = frame.arcs[1].id;
    frame.ring = GlobeRenderer::layoutRing({{"US", 0.5, 5e5, GlobePalette::ring[0]},
                                            {"DE", 0.3, 3e5, GlobePalette::ring[1]},
                                            {"", 0.2, 2e5, GlobePalette::otherSlice}});
    frame.liveRates = [](const HostKey& key) -> std::optional<LiveRate> {
        if (key.remote.size() % 3 == 0) return std::nullopt;
        return LiveRate{2e4, 3e3};
    };
    frame.devicePixelRatio = ratio;
    return frame;
}

QImage frameImage(double ratio) {
    return QImage(static_cast<int>(1200 * ratio), static_cast<int>(900 * ratio), QImage::Format_ARGB32_Premultiplied);
}

// Draws the next frame of a turning globe: the land is bucketed again. Without `scratch` the
// painter draws everything.
void drawTurning(QImage& image, GlobeRenderer& frame, GlobeCache& cache, SoftRaster::Scratch* scratch,
                 PaintMemo* memo) {
    frame.ortho.lon0 += 0.002;
    frame.time += 1.0 / 24;
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(frame.devicePixelRatio, frame.devicePixelRatio);
    PainterCanvas canvas(painter, scratch, memo);
    static const GlobeOverlays overlays;
    overlays.draw(canvas, frame, cache);
}

void globeFrame(benchmark::State& state) {
    const double ratio = static_cast<double>(state.range(0));
    GlobeRenderer frame = turningFrame(ratio);
    GlobeCache cache(land());
    SoftRaster::Scratch scratch;
    PaintMemo memo;
    QImage image = frameImage(ratio);
    // A globe that has turned a while: the memo holds the shapes that come back. Left out, the
    // first frames' drawing of them weighs on the few frames measured at 2×.
    for (int i = 0; i < 3; ++i) drawTurning(image, frame, cache, &scratch, &memo);
    scratch.blended = 0;
    const std::uint64_t buildsBefore = cache.landBuilds;
    for (auto _ : state) drawTurning(image, frame, cache, &scratch, &memo);
    const auto frames = static_cast<double>(state.iterations());
    state.counters["dots"] = static_cast<double>(land().dots.size());
    state.counters["buildsPerFrame"] = static_cast<double>(cache.landBuilds - buildsBefore) / frames;
    state.counters["blended"] = static_cast<double>(scratch.blended) / frames;
}
BENCHMARK(globeFrame)->Arg(1)->Arg(2)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// The same frames drawn by the painter alone, as Qt's raster engine draws them.
void globeFrameByPainter(benchmark::State& state) {
    const double ratio = static_cast<double>(state.range(0));
    GlobeRenderer frame = turningFrame(ratio);
    GlobeCache cache(land());
    QImage image = frameImage(ratio);
    for (auto _ : state) drawTurning(image, frame, cache, nullptr, nullptr);
}
BENCHMARK(globeFrameByPainter)->Arg(1)->Arg(2)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// The floor under a frame: a bare loop blending one translucent colour over as many pixels as a
// frame blends, a band of rows at a time on two threads as the frame is drawn, with nothing to
// work out per pixel but the blend.
void globeBlendFloor(benchmark::State& state) {
    const double ratio = static_cast<double>(state.range(0));
    QImage image = frameImage(ratio);
    SoftRaster::Scratch scratch;
    {
        GlobeRenderer frame = turningFrame(ratio);
        GlobeCache cache(land());
        PaintMemo memo;
        // The first frames keep the shapes that come back; the last is one like the rest.
        for (int i = 0; i < 3; ++i) {
            scratch.blended = 0;
            drawTurning(image, frame, cache, &scratch, &memo);
        }
    }
    const auto width = static_cast<std::uint64_t>(image.width());
    const auto height = static_cast<std::uint64_t>(image.height());
    // Whole passes over the image, and the part of each row the last pass takes.
    const std::uint64_t passes = scratch.blended / (width * height);
    const std::uint64_t lastPass = (scratch.blended - passes * width * height) / height;
    constexpr int rowsPerBand = 40;
    const int bands = (image.height() + rowsPerBand - 1) / rowsPerBand;
    constexpr std::uint32_t colour = 0x40204060;  // a quarter opaque, premultiplied
    for (auto _ : state) {
        image.fill(Qt::transparent);
        std::uint8_t* bits = image.bits();
        std::atomic<int> next{0};
        const auto work = [&] {
            for (int band = next++; band < bands; band = next++) {
                const int last = std::min(image.height(), (band + 1) * rowsPerBand);
                for (std::uint64_t pass = 0; pass <= passes; ++pass) {
                    const std::uint64_t count = pass < passes ? width : lastPass;
                    for (int y = band * rowsPerBand; y < last; ++y) {
                        auto* row = reinterpret_cast<std::uint32_t*>(bits + y * image.bytesPerLine());
                        for (std::uint64_t x = 0; x < count; ++x) row[x] = colour + SoftRaster::byteMul(row[x], 0xbf);
                    }
                }
            }
        };
        std::thread helper(work);
        work();
        helper.join();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["blended"] = static_cast<double>(scratch.blended);
}
BENCHMARK(globeBlendFloor)->Arg(1)->Arg(2)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// The floor under the frame's own drawing: the same discs, rings and line pieces as a frame of
// `globeFrame`, each pixel measured and blended straight into the image by a bare loop, a band of
// rows at a time on two threads; the frame's working out of its shapes, its text and pictures
// left out.
void globeCoverageFloor(benchmark::State& state) {
    const double ratio = static_cast<double>(state.range(0));
    GlobeRenderer frame = turningFrame(ratio);
    frame.ortho.lon0 += 0.002;
    frame.time += 1.0 / 24;
    GlobeCache cache(land());
    GlobeCoverageFloor floor(ratio);
    const GlobeOverlays overlays;
    overlays.draw(floor, frame, cache);
    QImage image = frameImage(ratio);
    std::uint64_t measured = 0;
    for (auto _ : state) {
        image.fill(Qt::transparent);
        measured = floor.draw(image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["measured"] = static_cast<double>(measured);
}
BENCHMARK(globeCoverageFloor)->Arg(1)->Arg(2)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// 10,000 destinations of 50 apps in 200 countries, a tenth of them blocked.
struct Destinations {
    std::vector<HostSummary> hosts;
    std::vector<const HostSummary*> rows;
    std::vector<CountryRing::LiveHost> live;
    CountrySurges surges;

    Destinations() {
        hosts.reserve(10'000);
        for (int i = 0; i < 10'000; ++i) {
            const int country = i % 200;
            const std::string code{static_cast<char>('A' + country / 26), static_cast<char>('A' + country % 26)};
            auto host =
                GlobeSamples::host("host" + std::to_string(i) + ".example",
                                   GlobeSamples::place(-60 + country * 0.6, -179 + country * 1.7, code),
                                   static_cast<std::uint64_t>(i) * 37 % 100'000, "T:app" + std::to_string(i % 50));
            host.openedCount = i % 7;
            if (i % 10 == 0) host.verdict = tolva::Action::deny;
            hosts.push_back(std::move(host));
        }
        for (const auto& host : hosts) {
            rows.push_back(&host);
            live.push_back({&host, {static_cast<double>(host.bytesIn % 5000), 100}});
        }
        surges = {{"AB", {}}, {"CD", {}}};
    }
};

void globeVisibleArcs(benchmark::State& state) {
    const Destinations destinations;
    GlobeArcs::Sources sources;
    sources.home = GlobeSamples::place(48.86, 2.35, "FR");
    sources.surges = destinations.surges;
    sources.selected = destinations.hosts[4242].key;
    GlobeCache cache(land());
    GlobeArcs::visibleArcs(destinations.rows, sources, cache);  // the arc points, memoised once
    for (auto _ : state) benchmark::DoNotOptimize(GlobeArcs::visibleArcs(destinations.rows, sources, cache));
}
BENCHMARK(globeVisibleArcs)->Unit(benchmark::kMillisecond);

void globeCountryRing(benchmark::State& state) {
    const Destinations destinations;
    for (auto _ : state) benchmark::DoNotOptimize(CountryRing::slices(destinations.live, destinations.surges));
}
BENCHMARK(globeCountryRing)->Unit(benchmark::kMillisecond);

void globeCountryTally(benchmark::State& state) {
    const Destinations destinations;
    const tolva::Locale english("en");
    for (auto _ : state) {
        benchmark::DoNotOptimize(CountryTally::tally(destinations.rows, destinations.surges, english));
    }
}
BENCHMARK(globeCountryTally)->Unit(benchmark::kMillisecond);

// The tally's floor: one pass over the same hosts that reads what the tally reads of each (its
// country, flows and place) and copies its key, as the tally hands the keys back, but groups
// nothing and looks up no names.
void globeTallyFloor(benchmark::State& state) {
    const Destinations destinations;
    std::vector<HostKey> keys;
    for (auto _ : state) {
        keys.clear();
        keys.reserve(destinations.rows.size());
        double sum = 0;
        for (const HostSummary* host : destinations.rows) {
            if (!host->geo || !host->geo->country) continue;
            sum += host->geo->coord.lat * static_cast<double>(host->openedCount + host->blockedCount) +
                   host->geo->coord.lon + static_cast<double>(host->geo->country->size());
            keys.push_back(host->key);
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(keys.data());
    }
}
BENCHMARK(globeTallyFloor)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sentora
