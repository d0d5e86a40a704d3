#include <benchmark/benchmark.h>

#include <random>

#include "foundation/Calendar.h"
#include "history/HistorySearch.h"

// Answering one history question over a week of traffic samples, as the activity page does with
// what the database returns for the question's period.

namespace {

using namespace tolva;

// The database keeps one row per hour, app and host: a week of 168 hours with 600 app-and-host
// pairs (200 apps, three hosts each, from 2,400 host names) gives about 100,000 samples.
std::vector<HostTrafficSample> weekOfSamples(std::size_t count) {
    std::mt19937 random(7);
    const char* const hosts[] = {"api.example.com",    "ads.tracker.test",   "stats.doubleclick.net", "cdn.video.test",
                                 "update.vendor.test", "telemetry.app.test", "mail.example.org",      "sentry.io"};
    const char* const countries[] = {"US", "DE", "CN", "FR", "GB"};
    std::vector<HostTrafficSample> samples;
    samples.reserve(count);
    constexpr std::size_t pairs = 600;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t pair = i % pairs;
        const std::string host = std::to_string(pair * 4) + "." + hosts[pair % 8];
        samples.push_back({Date{static_cast<double>(i / pairs % 168) * 3'600}, "app" + std::to_string(pair % 200), host,
                           std::string(countries[random() % 5]), std::nullopt,
                           static_cast<std::int64_t>(random() % 100'000), static_cast<std::int64_t>(random() % 100'000),
                           3, static_cast<std::int64_t>(random() % 2)});
    }
    return samples;
}

void historyAnswer(benchmark::State& state, HistoryQuery query) {
    const auto samples = weekOfSamples(static_cast<std::size_t>(state.range(0)));
    const Calendar calendar = *Calendar::inTimeZone("UTC");
    query.from = Date{0};
    query.to = Date{168 * 3'600};
    for (auto _ : state) benchmark::DoNotOptimize(HistorySearch::answer(query, samples, calendar, std::nullopt));
}

BENCHMARK_CAPTURE(historyAnswer, everything, HistoryQuery{})->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(historyAnswer, sentToChina, HistoryQuery{.countries = {"CN"}, .metric = HistoryQuery::Metric::sent})
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(historyAnswer, adsAndTrackers, HistoryQuery{.concepts = {HostConcept::ads, HostConcept::tracking}})
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond);

void historyParse(benchmark::State& state) {
    const Calendar calendar = *Calendar::inTimeZone("UTC");
    benchmark::DoNotOptimize(HistorySearch::parse("warm up", Date{0}, calendar, {}));
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            HistorySearch::parse("which apps sent a lot of data to China yesterday?", Date{0}, calendar, {}));
    }
}
BENCHMARK(historyParse)->Unit(benchmark::kMicrosecond);

}  // namespace
