// The camera watch's figures on a machine of 500 processes with 20 descriptors each, one of
// them holding the camera (goal: a look costs at most 5 ms). After an open that the kernel
// names, a look reads the opener's and the known holders' tables; when none of them holds a
// device any more (the camera was put down) it reads every table, beside the floor of that: the
// same system calls with nothing of ours. A look when nothing happened reads only the kernel's
// notifications, and once a second it is the watch's whole idle cost (goal: the tray-only
// idle figure of 0.1 % of a core holds, so a quiet look must stay far below 1 ms).

#include <benchmark/benchmark.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "CameraScanFloor.h"
#include "guards/LinuxCaptureSensors.h"
#include "support/TemporaryFolder.h"
#include "system/VideoDevices.h"

namespace sentora {
namespace {

constexpr int processes = 500;
constexpr int descriptors = 20;

// A process table as /proc shows it: each process's "comm" and its descriptors' links. The
// benchmark's own process is among them, holding nothing.
struct ProcessTable {
    ProcessTable() {
        std::filesystem::create_directories(folder / "proc" / std::to_string(::getpid()) / "fd");
        device = (folder / "video0").string();
        std::ofstream(device).put('\0');
        for (int pid = 100; pid < 100 + processes; ++pid) {
            const auto process = folder / "proc" / std::to_string(pid);
            std::filesystem::create_directories(process / "fd");
            std::ofstream(process / "comm") << "worker" << pid << "\n";
            for (int fd = 0; fd < descriptors; ++fd) {
                const std::string target = pid == 300 && fd == 7 ? device
                                           : fd % 3 == 0         ? "socket:[" + std::to_string(pid * 100 + fd) + "]"
                                                                 : "/dev/null";
                std::filesystem::create_symlink(target, process / "fd" / std::to_string(fd));
            }
        }
    }
    tolva::testing::TemporaryFolder folder;
    std::string device;
};

void BM_CameraLookReadingEveryTable(benchmark::State& state) {
    ProcessTable table;
    const std::vector<std::string> prefixes{(table.folder / "video").string()};
    for (auto _ : state) {
        const auto holders = videoDeviceHolders(table.folder / "proc", prefixes, 1);
        if (holders.size() != 1) state.SkipWithError("the holder was not found");
        benchmark::DoNotOptimize(holders);
    }
}
BENCHMARK(BM_CameraLookReadingEveryTable)->Unit(benchmark::kMillisecond);

void BM_CameraScanFloorReadingEveryTable(benchmark::State& state) {
    ProcessTable table;
    const auto proc = (table.folder / "proc").string();
    const auto prefix = (table.folder / "video").string();
    for (auto _ : state) {
        if (bench::scanFloor(proc.c_str(), prefix) != 1) state.SkipWithError("the holder was not found");
    }
}
BENCHMARK(BM_CameraScanFloorReadingEveryTable)->Unit(benchmark::kMillisecond);

std::size_t processCount() {
    std::size_t seen = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        seen += std::isdigit(static_cast<unsigned char>(entry.path().filename().string()[0])) ? 1 : 0;
    }
    return seen;
}

// The same on this machine's own process table, for comparison: its size is reported. The
// kernel's threads are known after the first pass, as they are to the watch.
void BM_CameraLookOnThisMachine(benchmark::State& state) {
    const std::vector<std::string> prefixes{"/dev/video"};
    KernelThreads threads;
    for (auto _ : state) benchmark::DoNotOptimize(videoDeviceHolders("/proc", prefixes, 1, &threads));
    state.counters["processes"] = static_cast<double>(processCount());
}
BENCHMARK(BM_CameraLookOnThisMachine)->Unit(benchmark::kMillisecond);

void BM_CameraScanFloorOnThisMachine(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(bench::scanFloor("/proc", "/dev/video"));
    state.counters["processes"] = static_cast<double>(processCount());
}
BENCHMARK(BM_CameraScanFloorOnThisMachine)->Unit(benchmark::kMillisecond);

// The benchmark opens the device before each look, and the kernel names it: the look reads its
// table and the known holder's.
void BM_CameraLookAfterANamedOpen(benchmark::State& state) {
    ProcessTable table;
    const auto prefix = (table.folder / "video").string();
    if (!VideoDeviceEvents({prefix}).namesOpeners()) {
        state.SkipWithError("the kernel names openers only to the administrator");
        return;
    }
    LinuxCaptureSensors sensors({.procRoot = table.folder / "proc", .videoDevices = {prefix}, .ownPID = 1});
    if (sensors.read().cameraUsers != std::vector<std::int32_t>{300}) state.SkipWithError("the holder was not found");
    for (auto _ : state) {
        std::ifstream{table.device}.get();
        if (sensors.read().cameraUsers != std::vector<std::int32_t>{300}) state.SkipWithError("the holder was lost");
    }
}
BENCHMARK(BM_CameraLookAfterANamedOpen)->Unit(benchmark::kMicrosecond);

void BM_CameraLookWhenNothingHappened(benchmark::State& state) {
    ProcessTable table;
    LinuxCaptureSensors sensors(
        {.procRoot = table.folder / "proc", .videoDevices = {(table.folder / "video").string()}, .ownPID = 1});
    if (!sensors.read().cameraOn) state.SkipWithError("the holder was not found");
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) benchmark::DoNotOptimize(sensors.read());
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    // One look a second: the share of a core the watch takes while nothing changes.
    state.counters["idle_cpu_percent"] = 100 * spent.count() / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CameraLookWhenNothingHappened)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sentora
