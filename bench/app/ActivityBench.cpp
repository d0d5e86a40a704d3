// What the Activity page costs while the user scrolls 10,000 connections: frame times of the
// card list and of the table while they scroll without a stop (goal: ≤ 33 ms a frame on 2 cores
// with the software renderer; run with `taskset -c 0,1` under Xvfb). Also what one refresh of the
// page's rows costs the GUI thread with 20,000 destinations when one of them changed (goal: no
// stall over 50 ms).

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <algorithm>
#include <string>
#include <vector>

#include "BenchShell.h"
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
constexpr int watchMs = 4000;
constexpr int settleCeilingMs = 30'000;
constexpr double pixelsPerFrame = 40;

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

// The main window on the Activity page over 10,000 connections, in the given layout.
struct ActivityWindow {
    ShellWindows app;
    QQuickWindow* window = nullptr;
    std::vector<double> frameTimes;
    QElapsedTimer sinceLast;

    explicit ActivityWindow(const QString& variant)
        : app({{"snapshot", false}, {"startPage", static_cast<int>(Page::connections)}, {"pageVariant", variant}}) {
        app.shell.model.connections().ingest(traffic(tolva::Date::now()));
        window = app.open("main");
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [this] {
            if (sinceLast.isValid()) frameTimes.push_back(static_cast<double>(sinceLast.nsecsElapsed()) / 1e6);
            sinceLast.restart();
        });
        for (int waited = 0; frameTimes.empty() && waited < settleCeilingMs; waited += 100) runFor(100);
    }
    ~ActivityWindow() { window->close(); }

    // The shown list: the one named `name` that is visible.
    QQuickItem* list(const char* name) const {
        for (auto* item : window->findChildren<QQuickItem*>(QString::fromLatin1(name))) {
            if (item->isVisible()) return item;
        }
        return nullptr;
    }
};

// Scrolls `list` down by a step before every frame, wrapping at the end, for `watchMs`; returns
// the CPU time the threads used meanwhile.
ThreadTimes scroll(ActivityWindow& page, QQuickItem* list) {
    const auto step = [list] {
        const double end = list->property("contentHeight").toDouble() - list->height();
        double next = list->property("contentY").toDouble() + pixelsPerFrame;
        if (next > end) next = 0;
        list->setProperty("contentY", next);
    };
    const auto connection = QObject::connect(page.window, &QQuickWindow::afterAnimating, list, step);
    page.window->update();
    const auto keepDrawing =
        QObject::connect(page.window, &QQuickWindow::frameSwapped, page.window, [&page] { page.window->update(); });
    page.frameTimes.clear();
    page.sinceLast.invalidate();
    const auto start = ThreadTimes::now();
    runFor(watchMs);
    const auto used = ThreadTimes::now() - start;
    QObject::disconnect(connection);
    QObject::disconnect(keepDrawing);
    return used;
}

void BM_ActivityScroll(benchmark::State& state, const char* variant, const char* listName) {
    ActivityWindow page{QString::fromLatin1(variant)};
    QQuickItem* list = page.list(listName);
    if (!list) {
        state.SkipWithError("the Activity page shows no list");
        return;
    }
    for (auto _ : state) {
        const auto cpu = scroll(page, list);
        auto times = page.frameTimes;
        if (times.empty()) {
            state.SkipWithError("no frame was drawn");
            return;
        }
        std::ranges::sort(times);
        const auto at = [&times](double share) {
            return times[std::min(times.size() - 1, static_cast<std::size_t>(share * times.size()))];
        };
        state.SetIterationTime(at(0.5) / 1000);
        state.counters["frames"] = static_cast<double>(times.size());
        state.counters["medianMs"] = at(0.5);
        state.counters["p95Ms"] = at(0.95);
        state.counters["worstMs"] = times.back();
        const auto perFrame = [&times](double seconds) { return seconds / static_cast<double>(times.size()) * 1000; };
        state.counters["guiMsPerFrame"] = perFrame(cpu.gui);
        state.counters["drawingMsPerFrame"] = perFrame(cpu.drawing);
    }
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
