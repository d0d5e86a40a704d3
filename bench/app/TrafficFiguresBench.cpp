// The home dashboard's week grid over a full week of stored traffic (goal: 20 ms).

#include <benchmark/benchmark.h>

#include <cmath>

#include "database/TolvaDatabase.h"
#include "home/QuarterHourTraffic.h"
#include "home/TrafficFigures.h"
#include "support/TemporaryFolder.h"

namespace sentora {
namespace {

// Seven days of per-minute rows of 50 programs, 504,000 rows, in a database file.
struct StoredWeek {
    tolva::testing::TemporaryFolder folder;
    std::shared_ptr<tolva::TolvaDatabase> database = tolva::TolvaDatabase::open(folder / "tolva.sqlite").value();
    tolva::Date now{1'700'000'000};

    StoredWeek() {
        std::vector<tolva::TrafficSample> rows;
        rows.reserve(7 * 1440 * 50);
        const double start = now.secondsSince1970 - TrafficFigures::week;
        for (int minute = 0; minute < 7 * 1440; ++minute) {
            for (int program = 0; program < 50; ++program) {
                rows.push_back({.bucket = tolva::Date{start + minute * 60.0 - std::fmod(start, 60.0)},
                                .appKey = "path:/usr/bin/program-" + std::to_string(program),
                                .bytesIn = 1000 + minute % 997,
                                .bytesOut = 300 + program,
                                .flows = 2,
                                .blocked = minute % 2});
            }
        }
        (void)database->addTraffic(rows);
    }
};

// Made once: the benchmark's function runs several times.
StoredWeek& storedWeek() {
    static StoredWeek week;
    return week;
}

void BM_WeekActivityGrid(benchmark::State& state) {
    auto& week = storedWeek();
    const auto calendar = tolva::Calendar::current();
    for (auto _ : state) {
        const auto sums = QuarterHourTraffic::sums(*week.database, week.now.addingSeconds(-TrafficFigures::week),
                                                   week.now, QuarterHourTraffic::Rows::overlapping);
        benchmark::DoNotOptimize(TrafficFigures::weekGrid(sums, calendar));
    }
}
BENCHMARK(BM_WeekActivityGrid)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sentora
