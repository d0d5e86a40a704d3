#include "guards/LinuxCaptureSensors.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <string_view>

#include "scheduling/BackgroundWork.h"

namespace sentora {
namespace {

constexpr std::array<std::string_view, 5> soundServers = {"pipewire", "pipewire-pulse", "pulseaudio", "wireplumber",
                                                          "pipewire-media-"};

}  // namespace

LinuxCaptureSensors::LinuxCaptureSensors(Setup setup)
    : setup_(std::move(setup)),
      videoEvents_(setup_.videoDevices),
      sound_(setup_.soundBackground ? setup_.soundBackground : setup_.background) {}

bool LinuxCaptureSensors::isSoundServer(const std::filesystem::path& procRoot, std::int32_t pid) {
    std::ifstream file(procRoot / std::to_string(pid) / "comm");
    std::string name;
    std::getline(file, name);
    return std::ranges::any_of(soundServers, [&](std::string_view server) { return name.starts_with(server); });
}

void LinuxCaptureSensors::whenChanged(std::function<void()> changed) {
    holders_->changed = changed;
    sound_.whenChanged(std::move(changed));
}

// An answer that comes in after a later reading was asked for would bring back what that one
// replaces, so it is dropped; one that comes in after the sensors are gone has nowhere to go.
//
// A process can also come to hold a device without opening it (a child inherits it, another
// process hands it over), so a reading of some tables that finds no holder is confirmed by
// reading all of them: the camera is never taken for off while something still holds it.
void LinuxCaptureSensors::readHolders(const VideoDeviceActivity& activity) {
    const auto reading = ++holders_->started;
    std::optional<std::vector<std::int32_t>> among;
    if (activity.named && holders_->known) {
        among = *holders_->known;
        among->insert(among->end(), activity.openers.begin(), activity.openers.end());
        std::ranges::sort(*among);
        const auto [first, last] = std::ranges::unique(*among);
        among->erase(first, last);
    }
    holders_->known = among;
    auto scan = [root = setup_.procRoot, devices = setup_.videoDevices, own = setup_.ownPID, among,
                 threads = kernelThreads_] {
        if (among) {
            auto found = videoDeviceHoldersAmong(root, devices, *among, own);
            if (!found.empty()) return found;
        }
        return videoDeviceHolders(root, devices, own, threads.get());
    };
    auto install = [weak = std::weak_ptr(holders_), reading](std::vector<std::int32_t> pids) {
        const auto holders = weak.lock();
        if (!holders || holders->started != reading) return;
        const bool changed = holders->pids != pids;
        holders->pids = std::move(pids);
        holders->known = holders->pids;
        if (changed && !holders->looking && holders->changed) holders->changed();
    };
    if (!setup_.background) {
        install(scan());
        return;
    }
    setup_.background->run(std::move(scan), std::move(install));
}

CaptureReading LinuxCaptureSensors::read() {
    CaptureReading reading;
    holders_->looking = true;
    if (const auto activity = videoEvents_.take(); activity.changed) readHolders(activity);
    holders_->looking = false;
    const auto& holders = holders_->pids;
    reading.cameraOn = !holders.empty();
    bool throughServer = false;
    for (const auto pid : holders) {
        if (isSoundServer(setup_.procRoot, pid)) {
            throughServer = true;
        } else {
            reading.cameraUsers.push_back(pid);
        }
    }
    if (throughServer) {
        for (const auto& stream : sound_.cameras()) {
            if (stream.pid != setup_.ownPID) reading.cameraUsers.push_back(stream.pid);
        }
    }
    const double uptime = setup_.uptime ? setup_.uptime() : 0;
    for (const auto& stream : sound_.microphones(uptime)) {
        if (stream.pid != setup_.ownPID && !isSoundServer(setup_.procRoot, stream.pid)) {
            reading.microphoneUsers.push_back(stream);
        }
    }
    if (setup_.frontmost) reading.frontmost = setup_.frontmost();
    return reading;
}

}  // namespace sentora
