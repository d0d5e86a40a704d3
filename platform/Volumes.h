#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tolva::platform {

class MountTable;

// What the system says about the drive behind a volume.
struct VolumeFlags {
    // The medium can be taken out of its drive (the disk's "removable" flag).
    bool removable = false;
    // The drive is built into the machine; absent when that cannot be told.
    std::optional<bool> internal;
    // The drive can be unplugged (it hangs off a USB bus).
    bool ejectable = false;

    friend bool operator==(const VolumeFlags&, const VolumeFlags&) = default;
};

// The volumes (mounted file systems) that files live on. Safe to call from many threads.
class Volumes {
public:
    virtual ~Volumes() = default;

    // The mount point of the volume that holds `path`; nothing when it cannot be told.
    virtual std::optional<std::string> volumePath(std::string_view path) = 0;
    // The flags of the volume mounted at `volumePath`; nothing when they cannot be read (a
    // network, memory or virtual file system has no drive).
    virtual std::optional<VolumeFlags> flags(std::string_view volumePath) = 0;
};

// Reads the mount table from mountinfo (kept, and read again when the kernel reports a mount
// change; so are the volumes of the paths asked for, which only a mount change can move) and
// the drive from sysfs: "dev/block/<major>:<minor>" leads to the partition, its
// disk holds the "removable" flag, and a disk whose device path passes through a USB bus is
// external. A mapped device (an encrypted or logical volume) is judged by the disk under it.
class LinuxVolumes final : public Volumes {
public:
    explicit LinuxVolumes(std::filesystem::path mountInfo = "/proc/self/mountinfo",
                          std::filesystem::path sysRoot = "/sys");
    ~LinuxVolumes() override;

    // Volumes
    std::optional<std::string> volumePath(std::string_view path) override;
    std::optional<VolumeFlags> flags(std::string_view volumePath) override;

private:
    std::shared_ptr<const MountTable> mounts();

    const std::filesystem::path mountInfo_;
    const std::filesystem::path sysRoot_;
    // A cache of paths that holds more than this many is emptied whole before the next store.
    static constexpr std::size_t pathCacheLimit = 4096;

    std::mutex lock_;  // guards the mount table, the descriptor that reports its changes and the paths
    int watch_ = -1;
    std::shared_ptr<const MountTable> table_;
    std::unordered_map<std::string, std::string> volumes_;  // path → mount point, by `table_`
};

}  // namespace tolva::platform
