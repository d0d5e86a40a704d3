// The database's hot paths: traffic batches, the hourly roll-up and vector search.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>

#include "database/TolvaDatabase.h"
#include "support/TemporaryFolder.h"
#include "vectors/VectorStore.h"

namespace {

using tolva::Date;
using tolva::TolvaDatabase;
using tolva::TrafficSample;
using tolva::testing::TemporaryFolder;

std::shared_ptr<TolvaDatabase> open(const std::filesystem::path& file) {
    auto database = TolvaDatabase::open(file);
    if (!database) throw std::runtime_error(database.error().message);
    return *database;
}

std::string appKey(int app) { return "TEAM" + std::to_string(app) + ":com.example.app" + std::to_string(app); }

// Appends to the flow log while another thread keeps reading it (the settings page's count),
// in batches of the given size; items per second are events logged per second.
void flowLogAppendWithConcurrentReader(benchmark::State& state) {
    TemporaryFolder folder;
    auto database = open(folder / "tolva.sqlite");
    tolva::FlowEvent event;
    event.app = tolva::AppIdentity{"com.example.Browser", "ABCDE12345", "/usr/bin/browser", false, false};
    event.pid = 4242;
    event.remoteHost = "www.example.com";
    event.remoteIP = "93.184.216.34";
    event.remotePort = 443;
    event.verdict = tolva::Action::allow;
    std::vector<tolva::FlowEvent> batch(static_cast<std::size_t>(state.range(0)), event);

    std::atomic<bool> stop = false;
    std::atomic<std::int64_t> reads = 0;
    std::thread reader([&] {
        while (!stop) {
            if (database->flowLogCount()) ++reads;
        }
    });
    double timestamp = 1'700'000'000;
    for (auto _ : state) {
        for (auto& logged : batch) {
            logged.id = tolva::UUID::random();
            logged.timestamp = Date{timestamp += 0.001};
        }
        if (!database->logFlow(batch)) state.SkipWithError("logFlow failed");
    }
    stop = true;
    reader.join();
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["reads"] = benchmark::Counter(static_cast<double>(reads), benchmark::Counter::kIsRate);
}
BENCHMARK(flowLogAppendWithConcurrentReader)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

// One flush of the application: 1,000 minute samples over 200 apps and 5 minutes, half of
// them landing on rows that already exist.
void trafficBatchOf1000(benchmark::State& state) {
    TemporaryFolder folder;
    auto database = open(folder / "tolva.sqlite");
    std::int64_t minute = 28'000'000;
    for (auto _ : state) {
        std::vector<TrafficSample> batch;
        for (int i = 0; i < 1000; ++i) {
            batch.push_back({.bucket = Date{60.0 * (minute + i % 5)},
                             .appKey = appKey(i % 200),
                             .bytesIn = 1500,
                             .bytesOut = 700,
                             .flows = 1,
                             .blocked = i % 7 == 0});
        }
        if (!database->addTraffic(batch)) state.SkipWithError("addTraffic failed");
        minute += 2;
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(trafficBatchOf1000)->Unit(benchmark::kMillisecond);

// The hourly compaction when a whole week of minute rows of 200 apps (2,016,000 rows) has
// aged past seven days and folds into hours.
void rollUpWeekOfMinutesFor200Apps(benchmark::State& state) {
    TemporaryFolder folder;
    const auto pristine = folder / "week.sqlite";
    constexpr std::int64_t start = 1'700'000'000 / 3600 * 3600;
    constexpr int apps = 200;
    constexpr int minutesPerDay = 1440;
    {
        auto database = open(pristine);
        for (int dayIndex = 0; dayIndex < 7; ++dayIndex) {
            std::vector<TrafficSample> rows;
            rows.reserve(apps * minutesPerDay);
            for (int m = 0; m < minutesPerDay; ++m) {
                const double bucket = static_cast<double>(start + (dayIndex * minutesPerDay + m) * 60);
                for (int app = 0; app < apps; ++app) {
                    rows.push_back(
                        {.bucket = Date{bucket}, .appKey = appKey(app), .bytesIn = 100, .bytesOut = 50, .flows = 1});
                }
            }
            if (!database->addTraffic(rows)) throw std::runtime_error("cannot build the week of minutes");
        }
    }
    const Date now{static_cast<double>(start + 14 * 86'400)};
    for (auto _ : state) {
        state.PauseTiming();
        const auto working = folder / "working.sqlite";
        std::filesystem::copy_file(pristine, working, std::filesystem::copy_options::overwrite_existing);
        auto database = open(working);
        state.ResumeTiming();
        if (!database->compactTraffic(now)) state.SkipWithError("compactTraffic failed");
        state.PauseTiming();
        database.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * apps * minutesPerDay * 7);
}
BENCHMARK(rollUpWeekOfMinutesFor200Apps)->Unit(benchmark::kMillisecond)->Iterations(3);

// k = 200 nearest of 10,000 vectors of the hashing embedder's dimension (256).
void vectorSearchK200Of10000(benchmark::State& state) {
    constexpr std::int64_t dimension = 256;
    TemporaryFolder folder;
    auto database = open(folder / "tolva.sqlite");
    const tolva::VectorStore store{database, tolva::VectorStore::Collection::knowledge, dimension};
    std::mt19937 random(11);
    std::normal_distribution<float> component;
    const auto randomVector = [&] {
        std::vector<float> vector(dimension);
        for (float& value : vector) value = component(random);
        return vector;
    };
    // The store writes one item per transaction; without waiting for the disk each time, the
    // filling takes seconds instead of a minute. The search itself runs as in the application.
    const auto setSynchronous = [&](const char* statement) {
        if (!database->pool().writeWithoutTransaction([&](tolva::Connection& c) { return c.execute(statement); })) {
            throw std::runtime_error("cannot change the synchronous mode");
        }
    };
    setSynchronous("PRAGMA synchronous = OFF");
    for (int i = 0; i < 10'000; ++i) {
        if (!store.upsert("item" + std::to_string(i), "text", {}, randomVector(), Date{0})) {
            throw std::runtime_error("cannot fill the vector store");
        }
    }
    setSynchronous("PRAGMA synchronous = FULL");
    const auto query = randomVector();
    for (auto _ : state) {
        const auto hits = store.search(query, 200);
        if (!hits || hits->size() != 200) state.SkipWithError("search failed");
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(vectorSearchK200Of10000)->Unit(benchmark::kMillisecond);

// What one busy process did to the database: its write transactions and those that failed.
struct BusyCount {
    std::int64_t writes = 0;
    std::int64_t failures = 0;
};

// What one busy process does to the database: a writer adding traffic and logging flows, and
// two readers that keep reading them, for `seconds`.
BusyCount keepBusy(const std::filesystem::path& file, double seconds, int seed) {
    auto database = open(file);
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    const auto busy = [&] { return std::chrono::steady_clock::now() < until; };
    std::vector<std::thread> readers;
    for (int reader = 0; reader < 2; ++reader) {
        readers.emplace_back([&, reader] {
            while (busy()) {
                if (reader == 0) {
                    (void)database->traffic(Date{0}, Date{4e9});
                } else {
                    (void)database->flowLogCount();
                    (void)database->rules();
                }
            }
        });
    }
    tolva::FlowEvent event;
    event.app = tolva::AppIdentity{"com.example.Browser", "ABCDE12345", "/usr/bin/browser", false, false};
    event.remoteHost = "www.example.com";
    event.remoteIP = "93.184.216.34";
    event.remotePort = 443;
    std::vector<tolva::FlowEvent> events(20, event);
    std::int64_t minute = 28'000'000 + seed * 1'000'000;
    BusyCount count;
    const auto counted = [&](const auto& written) {
        ++count.writes;
        if (!written) {
            ++count.failures;
            std::fprintf(stderr, "process %d: %s\n", seed, written.error().message.c_str());
        }
    };
    while (busy()) {
        std::vector<TrafficSample> batch;
        for (int i = 0; i < 50; ++i) {
            batch.push_back({.bucket = Date{60.0 * minute},
                             .appKey = appKey(seed * 100 + i),
                             .bytesIn = 1500,
                             .bytesOut = 700,
                             .flows = 1});
        }
        ++minute;
        counted(database->addTraffic(batch));
        for (auto& logged : events) {
            logged.id = tolva::UUID::random();
            logged.timestamp = Date{static_cast<double>(minute)};
        }
        counted(database->logFlow(events));
    }
    for (auto& reader : readers) reader.join();
    return count;
}

// The same, where a database that does not open counts as one failure.
BusyCount keepBusyOrFail(const std::filesystem::path& file, double seconds, int seed) {
    try {
        return keepBusy(file, seconds, seed);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "process %d: %s\n", seed, error.what());
        return {0, 1};
    }
}

// Two processes, each writing and reading without pause for the argument's seconds. The counters
// are the largest the write-ahead log grew (sampled ten times a second; goal: at most 16 MiB),
// each process's write transactions per second, and the writes that failed (goal: none).
void writeAheadLogOfTwoBusyProcesses(benchmark::State& state) {
    const double seconds = static_cast<double>(state.range(0));
    for (auto _ : state) {
        TemporaryFolder folder;
        const auto file = folder / "tolva.sqlite";
        open(file).reset();  // made and migrated before either starts
        int report[2];
        if (pipe(report) != 0) throw std::runtime_error("no pipe");
        const pid_t other = fork();
        if (other == 0) {
            close(report[0]);
            const BusyCount count = keepBusyOrFail(file, seconds, 1);
            (void)!write(report[1], &count, sizeof count);
            _exit(0);
        }
        close(report[1]);
        std::atomic<bool> done = false;
        std::uintmax_t largest = 0;
        std::thread sampler([&] {
            while (!done) {
                std::error_code error;
                const auto size = std::filesystem::file_size(file.string() + "-wal", error);
                if (!error) largest = std::max(largest, size);
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
        const auto mine = keepBusyOrFail(file, seconds, 2);
        BusyCount theirs{0, 1};
        if (read(report[0], &theirs, sizeof theirs) != sizeof theirs) theirs = {0, 1};
        close(report[0]);
        int status = 0;
        waitpid(other, &status, 0);
        done = true;
        sampler.join();
        state.counters["walMaxMiB"] = static_cast<double>(largest) / (1024.0 * 1024.0);
        state.counters["writesPerSecond"] = static_cast<double>(mine.writes) / seconds;
        state.counters["otherWritesPerSecond"] = static_cast<double>(theirs.writes) / seconds;
        state.counters["failedWrites"] = static_cast<double>(mine.failures + theirs.failures);
    }
}
BENCHMARK(writeAheadLogOfTwoBusyProcesses)->Arg(60)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
