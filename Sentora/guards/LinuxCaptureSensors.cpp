#include "guards/LinuxCaptureSensors.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <string_view>

namespace sentora {
namespace {

constexpr std::array<std::string_view, 5> soundServers = {"pipewire", "pipewire-pulse", "pulseaudio", "wireplumber",
                                                          "pipewire-media-"};

}  // namespace

LinuxCaptureSensors::LinuxCaptureSensors(Setup setup) : setup_(std::move(setup)), videoEvents_(setup_.videoDevices) {}

bool LinuxCaptureSensors::isSoundServer(const std::filesystem::path& procRoot, std::int32_t pid) {
    std::ifstream file(procRoot / std::to_string(pid) / "comm");
    std::string name;
    std::getline(file, name);
    return std::ranges::any_of(soundServers, [&](std::string_view server) { return name.starts_with(server); });
}

CaptureReading LinuxCaptureSensors::read() {
    CaptureReading reading;
    if (videoEvents_.takeChanged()) {
        holders_ = videoDeviceHolders(setup_.procRoot, setup_.videoDevices, setup_.ownPID);
    }
    reading.cameraOn = !holders_.empty();
    bool throughServer = false;
    for (const auto pid : holders_) {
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
