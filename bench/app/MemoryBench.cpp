// The application's weight: resident memory with its main window open, at rest and after
// 100,000 events from the filter (goal: 220 MB with the window open), as on an everyday launch
// (the welcome window closed), on Home and on the Activity page. Also what the window's layers and painted items hold;
// with SENTORA_SCENE_WEIGHT set, the largest of them are listed on stderr.

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <QCoreApplication>
#include <QQuickWindow>
#include <fstream>
#include <string>
#include <string_view>

#include "BenchShell.h"
#include "SceneWeight.h"
#include "flow/FlowEvent.h"
#include "navigation/Page.h"

namespace sentora {
namespace {

// A figure of this process in megabytes: `field` ("VmRSS:", "Private_Dirty:") of `file` in /proc/self.
double megabytes(const char* file, std::string_view field) {
    std::ifstream status(std::string("/proc/self/") + file);
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(field)) return std::stod(line.substr(field.size())) / 1024;
    }
    return 0;
}
// The resident set, and its part that only this process wrote: the second leaves out library
// pages, whose share of the resident set changes from run to run by several megabytes.
double residentMegabytes() { return megabytes("status", "VmRSS:"); }
double privateDirtyMegabytes() { return megabytes("smaps_rollup", "Private_Dirty:"); }
// What the heap holds for live allocations, in every arena: the part of the private figure that
// the application's own records make, apart from what the drawing stack maps for itself.
double heapInUseMegabytes() {
    const auto info = ::mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / (1024 * 1024);
}

// One batch as the link hands it over: every third event opens a flow of one of 2,000 apps to one
// of 20,000 hosts, and the two after it report that flow's growing counters. `flows` holds the
// flows opened so far, in order; a flow's events may span two batches.
std::vector<tolva::FlowEvent> batchAt(std::size_t first, std::size_t count, std::vector<tolva::UUID>& flows) {
    std::vector<tolva::FlowEvent> batch(count);
    for (std::size_t offset = 0; offset < count; ++offset) {
        const auto index = first + offset;
        const auto flow = index / 3;
        const auto report = index % 3;
        if (report == 0) flows.push_back(tolva::UUID::random());
        auto& event = batch[offset];
        event.id = flows[flow];
        event.kind = report == 0 ? tolva::FlowEvent::Kind::opened : tolva::FlowEvent::Kind::stats;
        event.app.path = "/opt/app" + std::to_string(flow % 2000) + "/bin/app";
        event.remoteIP = "198.51." + std::to_string(flow / 250 % 80) + "." + std::to_string(flow % 250);
        event.remoteHost = "host" + std::to_string(flow % 20'000) + ".example.com";
        event.remotePort = 443;
        event.bytesIn = 9000 * report;
        event.bytesOut = 1200 * report;
    }
    return batch;
}

// Draws the window again and waits for the frame.
void redraw(QQuickWindow& window) {
    window.requestUpdate();
    waitForFrame(window);
}

// The main window opened on `page`.
void residentWith100000Events(benchmark::State& state, Page page) {
    for (auto _ : state) {
        ShellWindows app({{"startPage", static_cast<int>(page)}});
        auto& shell = app.shell;
        auto* window = app.open("main");
        redraw(*window);
        // The welcome window, closed as it opened, deleted and what it held let go.
        QCoreApplication::processEvents();
        redraw(*window);
        state.counters["atRestMB"] = residentMegabytes();
        state.counters["atRestPrivateMB"] = privateDirtyMegabytes();
        state.counters["atRestHeapMB"] = heapInUseMegabytes();
        const auto scene = SceneWeight::of(*window);
        state.counters["layersMB"] = scene.layerMegabytes;
        state.counters["paintedMB"] = scene.paintedMegabytes;
        if (qEnvironmentVariableIsSet("SENTORA_SCENE_WEIGHT")) scene.print(stderr, 30);
        constexpr std::size_t total = 100'000;
        constexpr std::size_t batchSize = 5000;
        std::vector<tolva::UUID> flows;
        for (std::size_t first = 0; first < total; first += batchSize) {
            shell.model.receiveEvents(batchAt(first, batchSize, flows));
            shell.scheduler.advance(0.1);
            QCoreApplication::processEvents();
        }
        shell.scheduler.advance(5);
        redraw(*window);
        state.counters["after100000EventsMB"] = residentMegabytes();
        state.counters["afterPrivateMB"] = privateDirtyMegabytes();
        state.counters["afterHeapMB"] = heapInUseMegabytes();
        window->close();
        QCoreApplication::processEvents();
    }
}
void BM_ResidentWith100000Events(benchmark::State& state) { residentWith100000Events(state, Page::home); }
BENCHMARK(BM_ResidentWith100000Events)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same on the Activity page, whose list shows the destinations the events made.
void BM_ResidentWith100000EventsOnActivity(benchmark::State& state) {
    residentWith100000Events(state, Page::connections);
}
BENCHMARK(BM_ResidentWith100000EventsOnActivity)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace sentora
