// What the Activity page costs while the user scrolls 10,000 connections: frame times of the
// card list and of the table while they scroll without a stop (goal: ≤ 33 ms a frame on 2 cores
// with the software renderer; run with `taskset -c 0,1` under Xvfb). Also what one refresh of the
// page's rows costs the GUI thread with 20,000 destinations when one of them changed (goal: no
// stall over 50 ms). Beside the table, its floor: a bare window of the same size whose list, where
// the table's lies, scrolls rows of the same texts, capsules and lines drawn by Qt Quick's own
// items under the same renderer. Both also scroll their list hidden (`around…` figures): the
// list's own share of a frame is the difference.

#include <benchmark/benchmark.h>

#include <QSettings>
#include <QTemporaryDir>
#include <memory>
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
    if (!state.error_occurred()) page.measureAround(state, page.list(listName));
}
BENCHMARK_CAPTURE(BM_ActivityScroll, cards, "cards", "activityCardList")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_ActivityScroll, table, "table", "activityTableRows")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The main window's size on the benchmark's screen, a plate where the table lies and, on it, rows
// as the table's default columns show the benchmark's connections: time, the app's tile and name,
// destination, a flag and country, a verdict capsule, a minute's line and what blocked it, in the
// fonts the table uses.
constexpr auto bareTable = R"(
import QtQuick
import Sentora.Kit
Window {
    width: 1100
    height: 860
    visible: true
    color: "#0d0b1f"
    Rectangle {
        x: 276
        y: 180
        width: 788
        height: 652
        radius: 16
        color: "#1a1626"
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.1)
    }
    ListView {
        objectName: "bareList"
        x: 284
        y: 215
        width: 772
        height: 611
        clip: true
        model: 10000
        reuseItems: true
        delegate: Row {
            required property int index
            readonly property bool blocked: index % 7 === 0
            height: 34
            Text {
                width: 84; x: 8; anchors.verticalCenter: parent.verticalCenter
                text: "09:" + (10 + index % 50); color: Qt.rgba(1, 1, 1, 0.65); font: AppFont.font(12, 400)
            }
            Row {
                width: 130; spacing: 8; anchors.verticalCenter: parent.verticalCenter
                Rectangle { width: 20; height: 20; radius: 6; color: "#9a7cf0" }
                Text { text: "app" + index % 50; color: "white"; font: AppFont.font(14, 500) }
            }
            Text {
                width: 150; anchors.verticalCenter: parent.verticalCenter; elide: Text.ElideMiddle
                text: "host" + index + ".example.com"; color: "white"; font: AppFont.font(14, 400)
            }
            Row {
                width: 100; spacing: 6; anchors.verticalCenter: parent.verticalCenter
                Rectangle { width: 18; height: 12; color: "#3c5aa0"; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    width: 76; elide: Text.ElideRight
                    text: "United States"; color: Qt.rgba(1, 1, 1, 0.65); font: AppFont.font(14, 400)
                }
            }
            Item {
                width: 90; height: 20; anchors.verticalCenter: parent.verticalCenter
                Rectangle {
                    width: verdict.implicitWidth + 16; height: 20; radius: 10
                    color: parent.parent.blocked ? Qt.rgba(1, 0.3, 0.4, 0.14) : Qt.rgba(0.2, 0.8, 0.5, 0.14)
                    border.width: 0.75
                    border.color: parent.parent.blocked ? Qt.rgba(1, 0.3, 0.4, 0.35) : Qt.rgba(0.2, 0.8, 0.5, 0.35)
                    Text {
                        id: verdict
                        anchors.centerIn: parent
                        text: parent.parent.parent.blocked ? "Blocked" : "Allowed"
                        color: parent.parent.parent.blocked ? "#f0506e" : "#34d399"
                        font: AppFont.font(11, 600)
                    }
                }
            }
            Item {
                width: 96; height: 34
                Rectangle { y: 16; width: 84; height: 2; color: parent.parent.blocked ? "#f0506e" : "#a78bfa" }
            }
            Text {
                width: 122; anchors.verticalCenter: parent.verticalCenter; elide: Text.ElideRight
                text: parent.blocked ? "Parental Controls" : ""; color: Qt.rgba(1, 1, 1, 0.65); font: AppFont.font(12, 400)
            }
        }
    }
}
)";

void BM_ActivityTableScrollFloor(benchmark::State& state) { scrollBareList(state, QString::fromUtf8(bareTable)); }
BENCHMARK(BM_ActivityTableScrollFloor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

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
