// What the Activity page costs while the user scrolls 10,000 connections: frame times of the
// card list and of the table while they scroll without a stop (goal: ≤ 33 ms a frame on 2 cores
// with the software renderer; run with `taskset -c 0,1` under Xvfb). Also what one refresh of the
// page's rows costs the GUI thread with 20,000 destinations when one of them changed (goal: no
// stall over 50 ms).

#include <benchmark/benchmark.h>

#include <QSettings>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "BenchShell.h"
#include "ScrolledList.h"
#include "ThreadTimes.h"
#include "activity/ActivityPageState.h"
#include "connections/ConnectionStore.h"
#include "flow/FlowEvent.h"
#include "navigation/Page.h"
#include "support/PageServices.h"

namespace sentora {
namespace {

constexpr int connections = 10'000;
constexpr int manyDestinations = 20'000;

// `count` destinations of 50 apps, one every 0.36 s back from `now`, some blocked.
std::vector<tolva::FlowEvent> traffic(tolva::Date now, int count = connections) {
    std::vector<tolva::FlowEvent> batch(static_cast<std::size_t>(count));
    for (int index = 0; index < count; ++index) {
        auto& event = batch[static_cast<std::size_t>(index)];
        event.id = tolva::UUID::random();
        event.kind = tolva::FlowEvent::Kind::opened;
        event.timestamp = now.addingSeconds(-0.36 * index);
        event.app.signingID = "app" + std::to_string(index % 50);
        event.app.path = "/usr/bin/app" + std::to_string(index % 50);
        event.remoteIP = "10." + std::to_string(index / 65536 % 256) + "." + std::to_string(index / 256 % 256) + "." +
                         std::to_string(index % 256);
        event.remoteHost = "host" + std::to_string(index) + ".example.com";
        event.remotePort = 443;
        event.bytesOut = 1200;
        event.bytesIn = 40'000;
        if (index % 7 == 0) event.verdict = tolva::Action::deny;
        if (index % 7 == 1) event.verdict = tolva::Action::allow;
    }
    return batch;
}

void BM_ActivityScroll(benchmark::State& state, const char* variant, const char* listName) {
    ScrolledList page(
        {{"snapshot", false}, {"startPage", static_cast<int>(Page::connections)}},
        [](AppModel& model) { model.connections().ingest(traffic(tolva::Date::now())); }, QString::fromLatin1(variant));
    page.measure(state, listName);
}
BENCHMARK_CAPTURE(BM_ActivityScroll, cards, "cards", "activityCardList")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_ActivityScroll, table, "table", "activityTableRows")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// One refresh of the page's rows after a flush that touched one of 20,000 destinations; the GUI
// thread's CPU time per refresh.
void BM_ActivityRefreshOneChanged(benchmark::State& state, const char* layout) {
    Shell shell;
    QTemporaryDir folder;
    ActivityPageState page(std::make_unique<QSettings>(folder.filePath("settings.ini"), QSettings::IniFormat));
    page.showLayout(QString::fromLatin1(layout));
    giveServices(page, shell.model);
    auto events = traffic(tolva::Date::now(), manyDestinations);
    shell.model.connections().ingest(events);
    std::size_t next = 0;
    for (auto _ : state) {
        tolva::FlowEvent& event = events[next++ % events.size()];
        event.id = tolva::UUID::random();
        event.bytesIn += 1000;
        const auto start = ThreadTimes::now();
        shell.model.connections().ingest(std::span(&event, 1));
        state.SetIterationTime((ThreadTimes::now() - start).gui);
    }
    state.counters["rows"] = static_cast<double>(page.cardRows().rowCount() + page.tableRows().rowCount());
}
BENCHMARK_CAPTURE(BM_ActivityRefreshOneChanged, cards, "Cards")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ActivityRefreshOneChanged, table, "Table")->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sentora
