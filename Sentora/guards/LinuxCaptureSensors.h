#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "guards/CaptureSensors.h"
#include "guards/SoundServerStreams.h"
#include "system/VideoDevices.h"

namespace sentora {

// Cameras and microphones on this system: a camera is in use while a process holds a video
// device open (the kernel says when one is opened or closed, so the process tables are read only
// then); where the sound server holds it, its camera streams name the apps. Microphones are the
// sound server's recording streams. The sound servers themselves and this program are never
// users.
class LinuxCaptureSensors final : public CaptureSensors {
public:
    struct Setup {
        std::filesystem::path procRoot = "/proc";
        std::vector<std::string> videoDevices = {"/dev/video"};
        std::int32_t ownPID = 0;
        std::function<double()> uptime;                          // seconds on the continuous clock
        std::function<std::optional<std::int32_t>()> frontmost;  // the app in front, when known
    };

    explicit LinuxCaptureSensors(Setup setup);

    CaptureReading read() override;

    // Whether `pid` runs a sound server (by its program's name).
    static bool isSoundServer(const std::filesystem::path& procRoot, std::int32_t pid);

private:
    Setup setup_;
    VideoDeviceEvents videoEvents_;
    SoundServerStreams sound_;
    std::vector<std::int32_t> holders_;
};

}  // namespace sentora
