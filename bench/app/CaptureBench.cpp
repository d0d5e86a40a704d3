// The camera watch's figures on a machine of 500 processes with 20 descriptors each, one of
// them holding the camera: a look after a video device was opened or closed reads every
// descriptor table (goal: at most 5 ms); a look when nothing happened reads only the kernel's
// notifications, and once a second it is the watch's whole idle cost (goal: the tray-only
// idle figure of 0.1 % of a core holds, so a quiet look must stay far below 1 ms).

#include <benchmark/benchmark.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "guards/LinuxCaptureSensors.h"
#include "support/TemporaryFolder.h"
#include "system/VideoDevices.h"

namespace sentora {
namespace {

constexpr int processes = 500;
constexpr int descriptors = 20;

// A process table as /proc shows it: each process's "comm" and its descriptors' links.
struct ProcessTable {
    ProcessTable() {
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

// The same on this machine's own process table, for comparison: its size is reported.
void BM_CameraLookOnThisMachine(benchmark::State& state) {
    const std::vector<std::string> prefixes{"/dev/video"};
    std::size_t seen = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        seen += std::isdigit(static_cast<unsigned char>(entry.path().filename().string()[0])) ? 1 : 0;
    }
    for (auto _ : state) benchmark::DoNotOptimize(videoDeviceHolders("/proc", prefixes, 1));
    state.counters["processes"] = static_cast<double>(seen);
}
BENCHMARK(BM_CameraLookOnThisMachine)->Unit(benchmark::kMillisecond);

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
