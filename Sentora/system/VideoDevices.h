#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace sentora {

// The kernel's own threads that earlier scans met: they hold no files, so a scan passes over
// them without opening their tables. Each is known by its id and the inode number of its folder
// under the process root, which a later process given the same id does not share. Several
// scans may use it at once.
class KernelThreads {
public:
    using Known = std::unordered_map<std::int32_t, std::uint64_t>;  // inode numbers by id

    bool contains(std::int32_t pid, std::uint64_t inode) const;
    // These from now on: those a whole scan met, so that ended threads are forgotten.
    void replace(Known threads);

private:
    mutable std::mutex mutex_;
    Known threads_;
};

// The processes that hold a video device open: each process's descriptor table under
// `procRoot` is read, and a descriptor counts when its target begins with one of
// `devicePrefixes` ("/dev/video"). Processes whose table cannot be read (another user's, or
// gone) are passed over, and so are the kernel's threads once `kernelThreads` knows them. In
// process-id order, each once, never `ownPID`.
std::vector<std::int32_t> videoDeviceHolders(const std::filesystem::path& procRoot,
                                             std::span<const std::string> devicePrefixes, std::int32_t ownPID,
                                             KernelThreads* kernelThreads = nullptr);
// The same, reading only the tables of `pids`.
std::vector<std::int32_t> videoDeviceHoldersAmong(const std::filesystem::path& procRoot,
                                                  std::span<const std::string> devicePrefixes,
                                                  std::span<const std::int32_t> pids, std::int32_t ownPID);

// What happened to the video devices between two looks.
struct VideoDeviceActivity {
    bool changed = false;  // a device was opened or closed, or one appeared or went
    // Whether the kernel named every process that opened one (`openers`). Otherwise anyone may
    // hold a device now, and every table has to be read to know who.
    bool named = false;
    std::vector<std::int32_t> openers;
};

// Tells when a video device may have been opened or closed, so that the descriptor tables are
// read only then: the kernel reports each open and close of a watched device, and each device
// that appears in the devices' folders. Where it may (with the administrator's rights) it also
// names the process that opened one.
class VideoDeviceEvents {
public:
    explicit VideoDeviceEvents(std::vector<std::string> devicePrefixes);
    ~VideoDeviceEvents();
    VideoDeviceEvents(const VideoDeviceEvents&) = delete;
    VideoDeviceEvents& operator=(const VideoDeviceEvents&) = delete;

    // What happened since the last call. Changed, and no process named, the first time and
    // always when the kernel's notifications are unavailable (then every look reads the tables).
    VideoDeviceActivity take();
    // Whether the kernel names the processes that open a device.
    bool namesOpeners() const { return fanotify_ >= 0; }

private:
    void watchDevices();
    void readFolderEvents(VideoDeviceActivity& activity);
    void readOpenEvents(VideoDeviceActivity& activity);
    void stopNaming();

    bool isDevice(const std::filesystem::path& path) const;

    std::vector<std::string> prefixes_;
    std::map<int, std::filesystem::path> folders_;  // by the folder's watch
    int inotify_ = -1;
    int fanotify_ = -1;
    bool first_ = true;
};

}  // namespace sentora
