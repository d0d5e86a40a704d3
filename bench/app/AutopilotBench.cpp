// The autopilot's figures. Deciding one prompted flow with 5,000 remembered decisions and
// 10,000 destinations seen: the flow's features (the seen-before walk over every destination),
// the search of the remembered decisions (embedded with the memory's hashing embedder, searched
// whole) and the recall. Goal: 20 ms at the 99th percentile. And the agent watch's intake of one
// batch of 5,000 events from 50 processes, cold (each process's chain walked) and warm.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "autopilot/AgentWatch.h"
#include "autopilot/Autopilot.h"
#include "connections/ConnectionStore.h"
#include "database/TolvaDatabase.h"
#include "embedding/HashingEmbedder.h"
#include "flow/FlowEvent.h"
#include "geo/GeoResolver.h"
#include "hosts/Categorizer.h"
#include "menubar/MenuTracking.h"
#include "rules/RuleStoreFixture.h"
#include "support/Fakes.h"

namespace sentora {
namespace {

// At most half of `destinations`: the decisions are made from every second destination, so the
// last one, 4,999, reads index 9,998 of 10,000.
constexpr int rememberedDecisions = 5'000;
constexpr int destinations = 10'000;

// Drops each question without calling its `Answer`, so no reverse lookup leaves the process or
// completes during a measurement.
class NoLookups final : public ReverseDNS::Resolver {
public:
    void resolve(std::string, ReverseDNS::Answer) override {}
};

// An outgoing connection of `app` (a packaged program), decided without a rule.
tolva::FlowEvent flowOf(const std::string& app, std::string host, std::string ip) {
    tolva::FlowEvent event;
    event.id = tolva::UUID::random();
    // One fixed moment for every flow, whatever the machine's clock says.
    event.timestamp = tolva::Date{1'700'000'000};
    event.app = {.signingID = app, .teamID = std::nullopt, .path = "/usr/bin/" + app, .isPlatformBinary = true};
    event.remoteHost = std::move(host);
    event.remoteIP = std::move(ip);
    event.remotePort = 443;
    event.bytesOut = 1000;
    event.verdict = tolva::Action::allow;
    return event;
}

// A memory that searches its decisions as the real one does: the flow's decision text embedded,
// compared with every stored vector, the closest kept.
struct SearchingMemory final : HabitMemory {
    tolva::HashingEmbedder embedder{tolva::HashingEmbedder::memoryDimension};
    // Runs parallel to `vectors`: the record at an index belongs to the vector at the same index,
    // so the two may only grow together, as `add` does.
    std::vector<tolva::DecisionRecord> records;
    std::vector<std::vector<float>> vectors;

    void add(tolva::DecisionRecord record) {
        auto vector = *embedder.embed(record.text());
        // Scaled to unit length here and in `similarDecisions`, so that a plain inner product of
        // the two is their cosine similarity.
        tolva::normalize(vector);
        vectors.push_back(std::move(vector));
        records.push_back(std::move(record));
    }
    // Like the other answers of this memory, `done` is called before the method returns, so the
    // caller pays for the work on its own thread.
    void open(bool, std::function<void()> done) override { done(); }
    void allPreferences(std::function<void(std::vector<tolva::Preference>)> done) override { done({}); }
    void indexHost(std::string, std::optional<std::string>, std::string) override {}
    void searchHosts(std::string, std::size_t, float, std::function<void(std::set<std::string>)> done) override {
        done({});
    }
    void clearHosts() override {}
    void searchKnowledge(std::string, std::size_t, float, std::function<void(std::vector<std::string>)> done) override {
        done({});
    }
    void rememberPreference(tolva::Preference) override {}
    void forgetPreference(tolva::UUID) override {}
    void similarDecisions(const tolva::FlowFeatures& features, std::string appName, std::size_t limit,
                          std::function<void(std::vector<tolva::HabitNeighbour>)> done) override {
        // Puts the flow into the same record form as the stored decisions, so that like text is
        // compared with like. Only its text is used; the remaining arguments are fillers.
        const auto probe = tolva::DecisionRecord::make(features, std::move(appName), false,
                                                       tolva::DecisionRecord::Source::prompt, {}, 1, {});
        auto query = *embedder.embed(probe.text());
        tolva::normalize(query);
        // The score comes first in the pair because pairs compare by their first member; the index
        // finds the record again after sorting and breaks ties, the later one first.
        std::vector<std::pair<float, std::size_t>> scored(vectors.size());
        // The sum starts from `0.0F` because its type is taken from that value: an integer 0 would
        // cut every partial sum to a whole number.
        for (std::size_t i = 0; i < vectors.size(); ++i)
            scored[i] = {std::inner_product(query.begin(), query.end(), vectors[i].begin(), 0.0F), i};
        // `partial_sort` must not be given a middle past the end. With a limit of 8 and 3
        // decisions stored, 3 are kept; with none stored, the answer is an empty list.
        const auto kept = std::min(limit, scored.size());
        // Orders only the kept front, closest first, which costs less than sorting all the scores.
        std::partial_sort(scored.begin(), scored.begin() + static_cast<std::ptrdiff_t>(kept), scored.end(),
                          std::greater<>());
        std::vector<tolva::HabitNeighbour> found;
        for (std::size_t i = 0; i < kept; ++i) found.push_back({records[scored[i].second], scored[i].first});
        done(std::move(found));
    }
    void remember(tolva::DecisionRecord record, std::function<void()> done) override {
        add(std::move(record));
        done();
    }
    void forgetAll(std::function<void()> done) override { done(); }
    void stats(std::function<void(Stats)> done) override { done({}); }
};

// Fills a connection store and a memory, then times each decision by itself, because a percentile
// needs the single times and not the framework's average.
void BM_AutopilotDecide(benchmark::State& state) {
    RuleStoreFixture rules;
    rules.make();
    rules.store->editAppSettings([](AppSettings& settings) { settings.autopilot = true; });
    MenuTracking menus;
    tolva::FakeGeoResolver geo({});
    ConnectionStore connections{{geo, tolva::Categorizer::shared(), rules.clock, menus}, std::make_unique<NoLookups>()};
    std::vector<tolva::FlowEvent> seen;
    for (int i = 0; i < destinations; ++i) {
        // Gives each of the 200 apps 50 destinations, all with distinct hosts and addresses:
        // number 9,999 is app199, h9999.site99.example at 10.0.39.249.
        seen.push_back(flowOf("app" + std::to_string(i % 200),
                              "h" + std::to_string(i) + ".site" + std::to_string(i % 900) + ".example",
                              "10.0." + std::to_string(i / 250) + "." + std::to_string(i % 250)));
    }
    // Comes before any call of `features`, so that the remembered decisions and the timed ones
    // both meet the full store.
    connections.ingest(seen);
    SearchingMemory memory;
    // Declared after the store, connections and memory it points to, so it is destroyed before
    // them.
    Autopilot autopilot({rules.store.get(), &connections, &memory}, rules.clock);
    for (int i = 0; i < rememberedDecisions; ++i) {
        // Even indices only, so the decisions belong to the 100 even-numbered apps, 50 each. The
        // timed flows go through all 200, and every second one is of an app with no remembered
        // decision.
        const auto& event = seen[static_cast<std::size_t>(i) * 2];
        memory.add(tolva::DecisionRecord::make(autopilot.features(event), event.app.displayName(), i % 3 == 0,
                                               tolva::DecisionRecord::Source::prompt, rules.clock.now(), 1,
                                               tolva::UUID::random()));
    }

    std::vector<double> times;
    int next = 0;
    for (auto _ : state) {
        // A destination never seen, of an app that has many.
        const auto flow =
            flowOf("app" + std::to_string(next % 200), "new" + std::to_string(next) + ".example.org", "192.0.2.1");
        ++next;
        // Started after the flow is built, so making its strings is not counted in the
        // percentiles.
        const auto start = std::chrono::steady_clock::now();
        // The clock stops when `decide` returns. The memory answers inside the call, so a search
        // made there is part of the time.
        autopilot.decide(flow, [](Autopilot::Verdict verdict) { benchmark::DoNotOptimize(verdict); });
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::ranges::sort(times);
    // The nearest rank, counted from 1 and turned into an index: of 300 times, 0.99 × 300 = 297,
    // so index 296, the fourth slowest. Both figures need the times sorted.
    state.counters["p99_ms"] = times[static_cast<std::size_t>(std::ceil(0.99 * static_cast<double>(times.size()))) - 1];
    state.counters["median_ms"] = times[times.size() / 2];
}
BENCHMARK(BM_AutopilotDecide)->Unit(benchmark::kMillisecond)->Iterations(300);

// 50 processes, each an agent's helper (its parent is the agent) or a plain program.
void BM_AgentWatchBatch(benchmark::State& state) {
    // Argument 0 is the cold case, 1 the warm one.
    const bool warm = state.range(0) == 1;
    RuleStoreFixture rules;
    rules.make();
    FakeAIEngine ai{rules.journal};
    auto lookups = FakeAgentWatch::noProcessTree();
    // A made-up process tree in place of the system's: pids 1000 to 1049 are node, each linked to
    // the pid 1,000 higher. Pid 1004 leads to 2004, which is crush, and 1003 to 2003, which is
    // bash, so half the processes have the agent above them.
    lookups.parent = [](std::int32_t pid) -> std::optional<tolva::AgentProcessResolver::ProcessLink> {
        if (pid >= 2000) {
            return tolva::AgentProcessResolver::ProcessLink{pid % 2 == 0 ? "/usr/local/bin/crush" : "/usr/bin/bash", 1};
        }
        return tolva::AgentProcessResolver::ProcessLink{"/usr/bin/node", pid - 1000 + 2000};
    };
    std::vector<tolva::FlowEvent> batch;
    for (int i = 0; i < 5'000; ++i) {
        auto event = flowOf("node", "api" + std::to_string(i % 400) + ".example", "198.51.100.1");
        // Each of the 50 pids gets 100 of the events, interleaved, so a process comes up again
        // long after its first event.
        event.pid = 1000 + i % 50;
        batch.push_back(std::move(event));
    }
    for (auto _ : state) {
        state.PauseTiming();
        // A new watch for each iteration, built while the timing is paused, so nothing learnt in
        // one pass makes the next cold pass warm.
        AgentWatch watch({rules.store.get(), &ai}, rules.clock, lookups);
        // Shows the watch the same batch untimed, so the timed pass meets only processes it has
        // already observed.
        if (warm) watch.observe(batch);
        state.ResumeTiming();
        watch.observe(batch);
    }
}
BENCHMARK(BM_AgentWatchBatch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace sentora
