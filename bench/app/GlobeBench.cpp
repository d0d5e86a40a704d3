// The globe's figures: one frame while it turns (the land's buckets built again every frame),
// with the land, 280 arcs and 40 pins, at 1200 × 900 points and a pixel ratio of 1 and 2 (goal
// 16 ms; the CPU column counts every thread of the process, the raster engine's too); and the
// per-layout work over 10,000 destinations: the arcs kept, the ring of live traffic and the
// country tally (goal 2 ms each).

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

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

void globeFrame(benchmark::State& state) {
    const double ratio = static_cast<double>(state.range(0));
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
    GlobeCache cache(land());
    GlobeOverlays overlays;
    SoftRaster::Scratch scratch;
    PaintMemo memo;
    QImage image(static_cast<int>(1200 * ratio), static_cast<int>(900 * ratio), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        frame.ortho.lon0 += 0.002;  // turning: the land is bucketed again
        frame.time += 1.0 / 24;
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(ratio, ratio);
        PainterCanvas canvas(painter, &scratch, &memo);
        overlays.draw(canvas, frame, cache);
    }
    state.counters["dots"] = static_cast<double>(land().dots.size());
    state.counters["builds"] = static_cast<double>(cache.landBuilds);
}
BENCHMARK(globeFrame)->Arg(1)->Arg(2)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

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

}  // namespace
}  // namespace sentora
