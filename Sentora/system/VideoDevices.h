#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace sentora {

// The processes that hold a video device open: each process's descriptor table under
// `procRoot` is read, and a descriptor counts when its target begins with one of
// `devicePrefixes` ("/dev/video"). Processes whose table cannot be read (another user's, or
// gone) are passed over. In process-id order, each once, never `ownPID`.
std::vector<std::int32_t> videoDeviceHolders(const std::filesystem::path& procRoot,
                                             std::span<const std::string> devicePrefixes, std::int32_t ownPID);

// Tells when a video device may have been opened or closed, so that the descriptor tables are
// read only then: the kernel reports each open and close of a watched device, and each device
// that appears in the devices' folders.
class VideoDeviceEvents {
public:
    explicit VideoDeviceEvents(std::vector<std::string> devicePrefixes);
    ~VideoDeviceEvents();
    VideoDeviceEvents(const VideoDeviceEvents&) = delete;
    VideoDeviceEvents& operator=(const VideoDeviceEvents&) = delete;

    // Whether anything happened since the last call. True the first time, and always when the
    // kernel's notifications are unavailable (then every look reads the tables).
    bool takeChanged();

private:
    void watchDevices();

    std::vector<std::string> prefixes_;
    int inotify_ = -1;
    bool first_ = true;
};

}  // namespace sentora
