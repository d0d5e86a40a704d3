#pragma once

// The burst the memory figures take in: 100,000 flow events from 2,000 apps to 20,000 hosts, in
// batches as the link hands them over, and what the process holds, measured.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "flow/FlowEvent.h"

namespace sentora::burst {

constexpr std::size_t totalEvents = 100'000;
constexpr std::size_t batchSize = 5000;

// One batch: every third event opens a flow of one of 2,000 apps to one of 20,000 hosts, and the
// two after it report that flow's growing counters. `flows` holds the flows opened so far, in
// order; a flow's events may span two batches.
inline std::vector<tolva::FlowEvent> batchAt(std::size_t first, std::size_t count, std::vector<tolva::UUID>& flows) {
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

// A figure of this process in megabytes: `field` ("VmRSS:", "Private_Dirty:") of `file` in /proc/self.
inline double megabytes(const char* file, std::string_view field) {
    std::ifstream status(std::string("/proc/self/") + file);
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(field)) return std::stod(line.substr(field.size())) / 1024;
    }
    return 0;
}
// The resident set, and its part that only this process wrote: the second leaves out library
// pages, whose share of the resident set changes from run to run by several megabytes.
inline double residentMegabytes() { return megabytes("status", "VmRSS:"); }
inline double privateDirtyMegabytes() { return megabytes("smaps_rollup", "Private_Dirty:"); }
// What the heap holds for live allocations, in every arena: the part of the private figure that
// the application's own records make, apart from what the drawing stack maps for itself.
inline double heapInUseMegabytes() {
    const auto info = ::mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / (1024 * 1024);
}

// The three figures of the process at one moment, under the counter names given.
struct FigureNames {
    const char* resident;
    const char* privateDirty;
    const char* heap;
};
inline constexpr FigureNames atRest{"atRestMB", "atRestPrivateMB", "atRestHeapMB"};
inline constexpr FigureNames afterBurst{"after100000EventsMB", "afterPrivateMB", "afterHeapMB"};

// With SENTORA_MEMORY_STOP set to a figure's resident name ("atRestMB", "after100000EventsMB"),
// the process ends right after taking that figure, freeing nothing: under heaptrack, what it
// reports as leaked is then what the process held at that moment (bench/app/heap-holders).
inline void recordFigures(benchmark::State& state, const FigureNames& names) {
    state.counters[names.resident] = residentMegabytes();
    state.counters[names.privateDirty] = privateDirtyMegabytes();
    state.counters[names.heap] = heapInUseMegabytes();
    if (const char* stop = std::getenv("SENTORA_MEMORY_STOP"); stop && std::string_view(stop) == names.resident) {
        std::fflush(nullptr);
        std::_Exit(0);
    }
}

}  // namespace sentora::burst
