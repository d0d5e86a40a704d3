#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "guards/CaptureSensors.h"
#include "guards/SoundServerStreams.h"
#include "system/VideoDevices.h"

namespace sentora {

class BackgroundWork;

// Cameras and microphones on this system: a camera is in use while a process holds a video
// device open (the kernel says when one is opened or closed, so the process tables are read only
// then); where the sound server holds it, its camera streams name the apps. Microphones are the
// sound server's recording streams. The sound servers themselves and this program are never
// users. Where the kernel names the processes that opened a device, only theirs and the known
// holders' tables are read, all of them only when none of those holds one any more. The tables
// are read away from the GUI thread where background work is given: a look then shows the
// holders of the last finished reading, and the watch is told to look again when a newer one
// is in.
class LinuxCaptureSensors final : public CaptureSensors {
public:
    struct Setup {
        std::filesystem::path procRoot = "/proc";
        std::vector<std::string> videoDevices = {"/dev/video"};
        std::int32_t ownPID = 0;
        std::function<double()> uptime;                          // seconds on the continuous clock
        std::function<std::optional<std::int32_t>()> frontmost;  // the app in front, when known
        BackgroundWork* background = nullptr;  // outlives the sensors; none: the tables are read in the look
        // Where the sound server's listings run, when not with the tables (they outlive the sensors).
        BackgroundWork* soundBackground = nullptr;
    };

    explicit LinuxCaptureSensors(Setup setup);

    CaptureReading read() override;
    void whenChanged(std::function<void()> changed) override;

    // Whether `pid` runs a sound server (by its program's name).
    static bool isSoundServer(const std::filesystem::path& procRoot, std::int32_t pid);

private:
    // What readings of the process tables share with those still running in the background.
    struct Holders {
        std::vector<std::int32_t> pids;
        std::uint64_t started = 0;  // readings asked for so far; only the last one's answer counts
        bool looking = false;       // a look is running: it shows the answer itself
        std::function<void()> changed;
        // The processes the next reading has to look at besides those the kernel names: the
        // holders the last asked-for reading will install. None while that one reads every table.
        std::optional<std::vector<std::int32_t>> known = std::vector<std::int32_t>{};
    };

    void readHolders(const VideoDeviceActivity& activity);

    Setup setup_;
    VideoDeviceEvents videoEvents_;
    SoundServerStreams sound_;
    std::shared_ptr<Holders> holders_ = std::make_shared<Holders>();
    std::shared_ptr<KernelThreads> kernelThreads_ = std::make_shared<KernelThreads>();
};

}  // namespace sentora
