// The threat intelligence's figures, on the GUI thread: 150,000 listed domains loaded, indexed
// and pushed to the filter with the GUI thread never busy for more than 16 ms at a time (the
// reading, parsing and encoding run on workers); and the findings and a risk report over 20,000
// destinations, and the investigation sheet redrawn while traffic arrives.

#include <benchmark/benchmark.h>

#include <QMetaProperty>
#include <ctime>
#include <fstream>

#include "connections/ConnectionStore.h"
#include "database/TolvaDatabase.h"
#include "foundation/ThreadSerialQueue.h"
#include "intel/Finding.h"
#include "intel/IntelCache.h"
#include "intel/ThreatIntelService.h"
#include "json/JSON.h"
#include "link/ExtensionClient.h"
#include "navigation/Navigation.h"
#include "rules/RuleStore.h"
#include "scheduling/ManualGuiQueue.h"
#include "settings/FilterSettings.h"
#include "support/FakeSecrets.h"
#include "support/ModelFixture.h"
#include "support/TemporaryFolder.h"
#include "support/TestDatabase.h"
#include "threats/InvestigationSheetState.h"

namespace sentora {
namespace {

constexpr int listedDomains = 150'000;
constexpr int destinations = 20'000;

// CPU seconds this thread has used: the machine is shared, so its wall clock says little.
double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Encodes every settings push as the real link does before handing it to its socket.
struct EncodingLink final : ExtensionClient {
    LinkState state() const override { return LinkState::connectedWith(true); }
    void connect() override {}
    void sendRules(std::span<const tolva::Rule>) override {}
    void sendSettings(const tolva::FilterSettings& settings) override { bytes = tolva::JSON::encode(settings).size(); }
    void sendEncodedSettings(std::vector<std::uint8_t> payload) override { bytes = payload.size(); }
    void sendShields(std::vector<std::uint8_t>) override {}
    std::size_t bytes = 0;
};

struct Bench {
    Bench() {
        fixture.services.database = tolva::testing::inMemoryDatabase();
        fixture.services.makeLink = [this] {
            auto made = std::make_unique<EncodingLink>();
            link = made.get();
            return made;
        };
        fixture.make();
        auto settings = fixture.model->rules().appSettings();
        settings.threatIntelEnabled = true;
        settings.autoBlockThreats = true;
        fixture.model->rules().applyAppSettings(settings);
        fixture.model->rules().setExtensionClient(link);
        // As the running program does: settings encoded and stored on a writer of their own.
        fixture.model->rules().setSettingsWriter(std::make_shared<tolva::ThreadSerialQueue>(), gui);
        intel = std::make_unique<ThreatIntelService>(
            ThreatIntelService::Peers{fixture.model->rules(), fixture.model->connections(), fixture.model->clipboard(),
                                      fixture.scheduler},
            ThreatIntelService::Setup{.cacheFolder = folder / "intel", .gui = gui});
    }

    // A malware feed of `count` names, differing by `variant`.
    void writeFeed(int variant, int count) {
        std::ofstream out(IntelCache(folder / "intel").feedFile(tolva::ThreatFeed::builtIn()[0]));
        for (int index = 0; index < count; ++index) {
            out << "127.0.0.1 host" << index << ".v" << variant << ".malware-example.com\n";
        }
    }

    ModelFixture fixture;
    tolva::testing::TemporaryFolder folder;
    std::shared_ptr<ManualGuiQueue> gui = std::make_shared<ManualGuiQueue>();
    EncodingLink* link = nullptr;
    std::unique_ptr<ThreatIntelService> intel;
};

// Each round reads a feed of 150,000 names that differs from the last, indexes it, and pushes the
// new lists (stored and sent). Reports the longest piece of GUI-thread work (goal ≤ 16 ms).
void BM_ThreatListsLoadedIndexedPushed(benchmark::State& state) {
    Bench bench;
    std::filesystem::create_directories(bench.folder / "intel");
    double longest = 0;
    int round = 0;
    for (auto _ : state) {
        bench.writeFeed(round++ % 2, listedDomains);
        double busy = 0;
        bool loaded = false;
        double started = threadSeconds();
        const auto piece = [&] {
            const double spent = threadSeconds() - started;
            busy += spent;
            longest = std::max(longest, spent);
        };
        bench.intel->loadFromDisk([&] { loaded = true; });
        piece();
        // What the workers hand back, each piece as the event loop would run it.
        while (!loaded || bench.link->bytes == 0 || bench.gui->pending() > 0) {
            if (!bench.gui->waitForPending(1, std::chrono::seconds(60))) break;
            started = threadSeconds();
            bench.gui->runPending();
            piece();
            if (loaded && bench.gui->pending() == 0 && !bench.gui->waitForPending(1, std::chrono::milliseconds(500)))
                break;
        }
        state.SetIterationTime(busy);
        if (bench.fixture.model->rules().filterSettings().threatDomains.size() != listedDomains) {
            state.SkipWithError("the lists did not reach the filter settings");
        }
        bench.link->bytes = 0;
    }
    state.counters["longestMs"] = longest * 1000;
}
BENCHMARK(BM_ThreatListsLoadedIndexedPushed)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);

// 20,000 destinations of 20 apps, a tenth of them listed.
struct JudgedTable {
    // A new flow of the destination numbered `destination`, of one of the 20 apps.
    static tolva::FlowEvent opening(int destination, tolva::Date at) {
        tolva::FlowEvent event;
        event.id = tolva::UUID::random();
        event.kind = tolva::FlowEvent::Kind::opened;
        event.timestamp = at;
        event.app.signingID = "org.example.app" + std::to_string(destination % 20);
        event.app.path = "/usr/bin/app" + std::to_string(destination % 20);
        event.remoteHost = "host" + std::to_string(destination) + ".example.com";
        event.remoteIP = "100.64." + std::to_string(destination / 256 % 256) + "." + std::to_string(destination % 256);
        event.remotePort = 443;
        event.verdict = tolva::Action::allow;
        return event;
    }
    JudgedTable() {
        std::filesystem::create_directories(bench.folder / "intel");
        {
            std::ofstream out(IntelCache(bench.folder / "intel").feedFile(tolva::ThreatFeed::builtIn()[0]));
            for (int index = 0; index < destinations; index += 10) out << "127.0.0.1 host" << index << ".example.com\n";
        }
        bool loaded = false;
        bench.intel->loadFromDisk([&] { loaded = true; });
        bench.gui->runUntil([&] { return loaded; });
        std::vector<tolva::FlowEvent> batch;
        for (int index = 0; index < destinations; ++index) {
            batch.push_back(opening(index, bench.fixture.scheduler.now().addingSeconds(index % 900)));
        }
        bench.fixture.model->connections().ingest(batch);
    }
    // One destination's counters move, as every batch of traffic does.
    void touch(int round) {
        tolva::FlowEvent event;
        event.id = tolva::UUID::random();
        event.kind = tolva::FlowEvent::Kind::opened;
        event.timestamp = bench.fixture.scheduler.now();
        event.app.signingID = "org.example.app0";
        event.app.path = "/usr/bin/app0";
        event.remoteHost = "host" + std::to_string(round % destinations) + ".example.com";
        event.remoteIP = "100.64.0.1";
        event.remotePort = 443;
        std::vector<tolva::FlowEvent> batch{event};
        bench.fixture.model->connections().ingest(batch);
    }
    Bench bench;
};

// The first findings after the data changed: every destination assessed and scored.
void BM_FindingsOf20000AfterAReload(benchmark::State& state) {
    JudgedTable table;
    for (auto _ : state) {
        state.PauseTiming();
        table.bench.intel->loadFromDisk();
        table.bench.gui->runUntil(
            [&] { return table.bench.gui->pending() == 0 && table.bench.intel->assessmentCount() == 0; });
        state.ResumeTiming();
        benchmark::DoNotOptimize(table.bench.intel->findings(200));
    }
}
BENCHMARK(BM_FindingsOf20000AfterAReload)->Unit(benchmark::kMillisecond);

// Findings once the table moved (a new flow on one destination) after the 3 s of reuse: only the
// destinations that changed are scored again.
void BM_FindingsOf20000AfterTraffic(benchmark::State& state) {
    JudgedTable table;
    (void)table.bench.intel->findings(200);
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        table.touch(round++);
        table.bench.fixture.scheduler.advance(3.5);
        state.ResumeTiming();
        benchmark::DoNotOptimize(table.bench.intel->findings(200));
    }
}
BENCHMARK(BM_FindingsOf20000AfterTraffic)->Unit(benchmark::kMillisecond);

// The investigation sheet's report of one destination, redrawn after each batch of traffic.
void BM_RiskReportOf1Among20000AfterTraffic(benchmark::State& state) {
    JudgedTable table;
    const auto host = table.bench.fixture.model->connections().hosts()[42];
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        table.touch(round++);
        state.ResumeTiming();
        benchmark::DoNotOptimize(table.bench.intel->riskReport(host));
    }
}
BENCHMARK(BM_RiskReportOf1Among20000AfterTraffic)->Unit(benchmark::kMicrosecond);

// The same report redrawn with nothing changed: served from the cache.
void BM_RiskReportRedrawn(benchmark::State& state) {
    JudgedTable table;
    const auto host = table.bench.fixture.model->connections().hosts()[42];
    (void)table.bench.intel->riskReport(host);
    for (auto _ : state) benchmark::DoNotOptimize(table.bench.intel->riskReport(host));
}
BENCHMARK(BM_RiskReportRedrawn)->Unit(benchmark::kMicrosecond);

// The investigation sheet open on one of the 20,000 destinations while 50,000 events a second
// arrive in ten batches: one redraw after each batch, every value the sheet shows read once. The
// intake's GUI budget is 20 ms of every 100 ms; the sheet must take a small part of it and stay
// open on its destination.
void BM_InvestigationSheetRedrawnUnder50000EventsASecond(benchmark::State& state) {
    JudgedTable table;
    auto& model = *table.bench.fixture.model;
    InvestigationSheetState sheet;
    sheet.setIntel(table.bench.intel.get());
    sheet.setConnections(&model.connections());
    sheet.setRules(&model.rules());
    sheet.setAI(&model.ai());
    sheet.setAutopilot(&model.autopilot());
    sheet.setScheduler(&model.scheduler());
    sheet.setNavigation(&model.navigation());
    const auto opened = model.connections().hosts()[10].key;
    model.navigation().investigate(opened.appKey, opened.remote);
    // What QML reads on a redraw: every property of the sheet.
    const QMetaObject& meta = *sheet.metaObject();
    const auto redraw = [&] {
        for (int index = meta.propertyOffset(); index < meta.propertyCount(); ++index)
            benchmark::DoNotOptimize(meta.property(index).read(&sheet));
    };
    constexpr int batchSize = 5'000;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<tolva::FlowEvent> batch;
        batch.reserve(batchSize);
        for (int index = 0; index < batchSize; ++index, ++round) {
            batch.push_back(JudgedTable::opening(round % destinations, table.bench.fixture.scheduler.now()));
        }
        model.connections().ingest(batch);
        table.bench.fixture.scheduler.advance(0.1);
        state.ResumeTiming();
        redraw();
    }
    if (!sheet.isOpen() || sheet.opened()->key != opened) state.SkipWithError("the sheet lost its destination");
    state.counters["goal_ms"] = 20;
}
BENCHMARK(BM_InvestigationSheetRedrawnUnder50000EventsASecond)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sentora
