#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/VirtualSerialQueue.h"
#include "provider/FilterDataProvider.h"
#include "source/SimulatedFlowSource.h"
#include "tracker/FlowTracker.h"

namespace {

using namespace tolva;

FlowEvent allowedFlow(double at) {
    FlowEvent event;
    event.id = UUID::random();
    event.timestamp = Date{at};
    event.app.path = "/usr/bin/curl";
    event.remoteHost = "www.example.com";
    event.remoteIP = "93.184.216.34";
    event.remotePort = 443;
    event.verdict = Action::allow;
    return event;
}

std::vector<FlowEvent> allowedFlows(std::size_t count, double from) {
    std::vector<FlowEvent> events;
    events.reserve(count);
    for (std::size_t i = 0; i < count; ++i) events.push_back(allowedFlow(from + static_cast<double>(i)));
    return events;
}

// Recording a new allowed flow while the table holds 5,000 to 15,000 flows.
void trackerRecordBelowLimit(benchmark::State& state) {
    constexpr std::size_t held = 5'000, batch = 10'000;
    const auto initial = allowedFlows(held, 0);
    const auto arriving = allowedFlows(batch, 1e6);
    auto tracker = std::make_unique<FlowTracker>();
    std::size_t next = batch;
    for (auto _ : state) {
        if (next == batch) {
            state.PauseTiming();
            tracker = std::make_unique<FlowTracker>();
            for (const auto& event : initial) tracker->record(event);
            next = 0;
            state.ResumeTiming();
        }
        tracker->record(arriving[next++]);
    }
}
BENCHMARK(trackerRecordBelowLimit);

// Recording a new allowed flow into a full table: the flow silent longest makes room.
void trackerRecordAtLimit(benchmark::State& state) {
    FlowTracker tracker;
    for (const auto& event : allowedFlows(FlowTracker::defaultMaxOpen, 0)) tracker.record(event);
    const auto arriving = allowedFlows(100'000, 1e6);
    std::size_t next = 0;
    for (auto _ : state) {
        tracker.record(arriving[next]);
        next = (next + 1) % arriving.size();
    }
}
BENCHMARK(trackerRecordAtLimit);

// The same on several threads at once, as verdicts record on the source's threads: each
// recording must forget the oldest flow of all, so this is how fast a full table goes in all.
// The table lives while the benchmark's threads use it; the first thread makes and fills it
// before they start together.
std::unique_ptr<FlowTracker> sharedFullTracker;

void trackerRecordAtLimitThreads(benchmark::State& state) {
    constexpr std::size_t perThread = 50'000;
    if (state.thread_index() == 0) {
        sharedFullTracker = std::make_unique<FlowTracker>();
        for (const auto& event : allowedFlows(FlowTracker::defaultMaxOpen, 0)) sharedFullTracker->record(event);
    }
    auto arriving = allowedFlows(perThread, 1e6);
    std::size_t next = 0;
    for (auto _ : state) {
        arriving[next].timestamp = Date{1e7 + static_cast<double>(state.iterations())};
        sharedFullTracker->record(arriving[next]);
        next = (next + 1) % arriving.size();
    }
    if (state.thread_index() == 0) sharedFullTracker.reset();
}
BENCHMARK(trackerRecordAtLimitThreads)->Threads(1)->Threads(8)->UseRealTime();

// 10,000 rules of 50 apps to 2,000 sites, as prompt answers make them.
std::vector<Rule> tenThousandRules() {
    std::vector<Rule> rules;
    rules.reserve(10'000);
    for (int i = 0; i < 10'000; ++i) {
        Rule rule{.id = UUID::random(), .createdAt = Date{1'700'000'000.0 + i}};
        rule.app = AppIdentity{"org.example.app" + std::to_string(i % 50), "TEAM" + std::to_string(i % 7),
                               "/opt/app" + std::to_string(i % 50) + "/bin/app", false, false};
        const auto site = "site" + std::to_string(i % 2'000) + ".example";
        rule.remote = i % 3 == 0 ? RemoteMatcher::domain(site) : RemoteMatcher::host("www." + site);
        rule.action = i % 4 == 0 ? Action::deny : Action::allow;
        rules.push_back(std::move(rule));
    }
    return rules;
}

// A whole rule push of 10,000 rules, from the bytes the application sends to the new engine in
// force: decoding, storing in the database (when it opened) and compiling.
void rulePushToEngineSwap(benchmark::State& state) {
    const bool withDatabase = state.range(0) != 0;
    std::string pattern = "/tmp/tolva-bench-XXXXXX";
    const std::filesystem::path folder = mkdtemp(pattern.data());
    VirtualSerialQueue queue;
    SimulatedFlowSource source;
    auto provider = FilterDataProvider::make({
        .clock = queue,
        .work = queue,
        .listenerQueue = queue,
        .batcherQueue = queue,
        .source = source,
        .identities = nullptr,
        .server = {.name = "bench",
                   .socketPath = folder / "filter.sock",
                   .applicationRequirement = platform::PeerRequirement("/nonexistent"),
                   .selfRequirement = platform::PeerRequirement(std::filesystem::read_symlink("/proc/self/exe"))},
        .databaseLocation = [&]() -> std::expected<std::filesystem::path, DatabaseError> {
            if (withDatabase) return folder / "tolva.sqlite";
            return std::unexpected(DatabaseError::coding("no database in this run"));
        },
    });
    provider->startFilter([](std::optional<FlowSourceError>) {});
    queue.runDue();
    const auto payload = JSON::encode(tenThousandRules());
    for (auto _ : state) {
        auto rules = JSON::decode<std::vector<Rule>>(payload);
        provider->rulesDidChange(std::move(*rules));
        queue.runDue();
    }
    provider->stopFilter(0, [] {});
    std::filesystem::remove_all(folder);
    state.SetLabel(withDatabase ? "stored" : "no database");
}
BENCHMARK(rulePushToEngineSwap)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
