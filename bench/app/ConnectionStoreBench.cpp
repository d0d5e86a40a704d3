// The connection store's figures: taking in a batch when the table is large, and the tick when
// many destinations are live.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "connections/ConnectionStore.h"
#include "flow/FlowEvent.h"
#include "geo/GeoResolver.h"
#include "hosts/Categorizer.h"
#include "menubar/MenuTracking.h"
#include "scheduling/ManualScheduler.h"

namespace sentora {
namespace {

// Look-ups are never asked here: no location is anycast.
class NoLookups final : public ReverseDNS::Resolver {
public:
    void resolve(std::string, ReverseDNS::Answer) override {}
};

// A store over `hosts` destinations of 20 apps, each located, as a busy machine's would be.
struct Bench {
    explicit Bench(int hosts) : geo(places(hosts)) {
        std::vector<tolva::FlowEvent> opened;
        for (int index = 0; index < hosts; ++index) opened.push_back(event(tolva::FlowEvent::Kind::opened, index));
        store.ingest(opened);
    }

    static std::string address(int index) {
        return "100." + std::to_string(64 + index / 65536) + "." + std::to_string(index / 256 % 256) + "." +
               std::to_string(index % 256);
    }
    static tolva::FakeGeoResolver::Table places(int hosts) {
        tolva::FakeGeoResolver::Table table;
        for (int index = 0; index < hosts; ++index) {
            table[address(index)] = {.coord = {52.37, 4.9},
                                     .city = "Amsterdam",
                                     .country = "NL",
                                     .asnOrg = "Example Hosting B.V.",
                                     .asn = 64500};
        }
        return table;
    }
    // An event of destination `index`; its flow is that destination's one flow.
    tolva::FlowEvent event(tolva::FlowEvent::Kind kind, int index, std::uint64_t bytes = 0) {
        tolva::FlowEvent made;
        while (flows.size() <= static_cast<std::size_t>(index)) flows.push_back(tolva::UUID::random());
        made.id = flows[static_cast<std::size_t>(index)];
        made.kind = kind;
        made.timestamp = scheduler.now();
        made.app.signingID = "org.example.app" + std::to_string(index % 20);
        made.app.path = "/usr/bin/app" + std::to_string(index % 20);
        made.remoteHost = "host" + std::to_string(index) + ".example.com";
        made.remoteIP = address(index);
        made.remotePort = 443;
        made.verdict = tolva::Action::allow;
        made.bytesIn = bytes;
        made.bytesOut = bytes / 4;
        return made;
    }

    // 5,000 events; `pick` gives each one's kind and destination. Counts grow with the round.
    template <class Pick>
    std::vector<tolva::FlowEvent> batch(std::uint64_t round, Pick pick) {
        std::vector<tolva::FlowEvent> events;
        events.reserve(5000);
        for (int index = 0; index < 5000; ++index) {
            const auto [kind, host] = pick(index);
            events.push_back(event(kind, host, round * 1500));
        }
        return events;
    }

    ManualScheduler scheduler;
    MenuTracking menus;
    tolva::FakeGeoResolver geo;
    std::vector<tolva::UUID> flows;
    ConnectionStore store{{geo, tolva::Categorizer::shared(), scheduler, menus}, std::make_unique<NoLookups>()};
};

// A batch of 5,000 events (reports of open flows, new flows, closes) into a table of 20,000
// destinations (goal ≤ 10 ms).
void BM_IngestBatchIntoALargeTable(benchmark::State& state) {
    Bench bench(20'000);
    std::uint64_t round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++round;
        const auto batch = bench.batch(round, [&](int index) {
            const int host = static_cast<int>((round * 5000 + static_cast<std::uint64_t>(index) * 4) % 20'000);
            const auto kind = index % 10 == 0 ? tolva::FlowEvent::Kind::opened : tolva::FlowEvent::Kind::stats;
            return std::pair(kind, host);
        });
        state.ResumeTiming();
        bench.store.ingest(batch);
    }
    state.counters["hosts"] = static_cast<double>(bench.store.count());
}
BENCHMARK(BM_IngestBatchIntoALargeTable)->Unit(benchmark::kMillisecond);

// The tick when 5,000 destinations moved bytes in the second: rates, live rates and heartbeats
// of each (goal ≤ 2 ms).
void BM_TickWithLiveHeartbeats(benchmark::State& state) {
    Bench bench(5000);
    std::uint64_t round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++round;
        bench.store.ingest(
            bench.batch(round, [](int index) { return std::pair(tolva::FlowEvent::Kind::stats, index); }));
        bench.scheduler.advance(1);
        state.ResumeTiming();
        bench.store.tickSecond(bench.scheduler.now());
    }
    state.counters["heartbeats"] = static_cast<double>(std::ranges::count_if(
        bench.store.destinations(), [](const auto& entry) { return entry.second.activity.heartbeat.has_value(); }));
}
BENCHMARK(BM_TickWithLiveHeartbeats)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sentora
