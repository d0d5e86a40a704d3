#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "connections/StoreFixture.h"
#include "guards/CaptureWatch.h"

namespace sentora {

// What the system shows at the next look, as the test sets it.
struct ScriptedSensors final : CaptureSensors {
    ScriptedSensors(CaptureReading& reading, std::function<void()>& changed) : next(reading), whenNewer(changed) {}
    CaptureReading read() override { return next; }
    void whenChanged(std::function<void()> changed) override { whenNewer = std::move(changed); }
    CaptureReading& next;
    std::function<void()>& whenNewer;
};

// Processes by id, as a test lists them; quits are written down.
struct ListedProcesses final : CaptureProcesses {
    ListedProcesses(std::map<std::int32_t, DescribedProcess>& listed, std::vector<std::int32_t>& quit)
        : processes(listed), quits(quit) {}
    std::optional<DescribedProcess> describe(std::int32_t pid, const std::string&) override {
        const auto found = processes.find(pid);
        if (found == processes.end()) return std::nullopt;
        return found->second;
    }
    bool quit(std::int32_t pid, const ProcessStamp& stamp) override {
        const auto found = processes.find(pid);
        if (found == processes.end() || !(found->second.stamp == stamp)) return false;
        quits.push_back(pid);
        return true;
    }
    std::map<std::int32_t, DescribedProcess>& processes;
    std::vector<std::int32_t>& quits;
};

inline DescribedProcess program(std::int32_t pid, const std::string& name, std::uint64_t started = 500) {
    return {{.pid = pid, .bundleID = name, .path = "/usr/bin/" + name, .name = name}, {started, "/usr/bin/" + name}};
}

// A capture watch over scripted sensors and listed processes, on a connection store with a
// manual clock.
struct WatchFixture {
    explicit WatchFixture(std::optional<std::filesystem::path> file = std::nullopt) : historyFile(std::move(file)) {}

    CaptureWatch& watch() {
        if (!made) {
            made = std::make_unique<CaptureWatch>(
                store.scheduler, &store.store,
                CaptureWatch::Setup{.sensors = std::make_unique<ScriptedSensors>(reading, sensorsChanged),
                                    .processes = std::make_unique<ListedProcesses>(processes, quits),
                                    .permissions = std::move(permissions),
                                    .historyFile = historyFile,
                                    .ownPID = 1});
        }
        return *made;
    }
    void look(double after = 1) {
        store.scheduler.advance(after);
        watch().look();
    }
    // A camera used by `pid` for one look, then put down.
    void cameraSession(std::int32_t pid) {
        reading = {.cameraOn = true, .cameraUsers = {pid}};
        look();
        reading = {};
        look();
    }

    StoreFixture store;
    CaptureReading reading;
    std::function<void()> sensorsChanged;  // the watch's answer to a newer reading
    std::map<std::int32_t, DescribedProcess> processes{{40, program(40, "curl")}, {41, program(41, "talk")}};
    std::vector<std::int32_t> quits;
    std::optional<std::filesystem::path> historyFile;
    std::unique_ptr<CapturePermissions> permissions;
    std::unique_ptr<CaptureWatch> made;
};

// A flow to `host` that moved these bytes (counted when its stats arrive).
inline void traffic(StoreFixture& store, const std::string& host, std::uint64_t in, std::uint64_t out,
                    const std::string& app = "curl", tolva::UUID flow = tolva::UUID::random()) {
    store.ingest(
        {{.flow = flow, .app = app, .host = host},
         {.kind = tolva::FlowEvent::Kind::stats, .flow = flow, .app = app, .host = host, .in = in, .out = out}});
}

}  // namespace sentora
