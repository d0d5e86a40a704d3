#include "Volumes.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <string>

#include "KernelFiles.h"
#include "MountTable.h"

namespace tolva::platform {
namespace {

// A mapped device stacked on mapped devices is followed this deep at most.
constexpr int maximumStackDepth = 8;

std::optional<std::filesystem::path> resolvedPath(const std::filesystem::path& path) {
    std::error_code error;
    auto resolved = std::filesystem::canonical(path, error);
    if (error) return std::nullopt;
    return resolved;
}

// A partition's folder sits inside its disk's folder.
std::filesystem::path diskOf(const std::filesystem::path& blockDevice) {
    std::error_code error;
    return std::filesystem::exists(blockDevice / "partition", error) ? blockDevice.parent_path() : blockDevice;
}

// The first device a mapped device is built on ("slaves/dm-0" → …/sda/sda2), if any.
std::optional<std::filesystem::path> lowerDevice(const std::filesystem::path& disk) {
    std::error_code error;
    for (std::filesystem::directory_iterator it(disk / "slaves", error), end; !error && it != end;
         it.increment(error)) {
        if (auto resolved = resolvedPath(it->path())) return resolved;
    }
    return std::nullopt;
}

bool passesThroughUSB(const std::filesystem::path& devicePath) {
    for (const auto& piece : devicePath) {
        const auto name = piece.string();
        // USB host controllers appear as "usb1", "usb2", …
        if (name.size() > 3 && name.starts_with("usb") && name[3] >= '0' && name[3] <= '9') return true;
    }
    return false;
}

}  // namespace

LinuxVolumes::LinuxVolumes(std::filesystem::path mountInfo, std::filesystem::path sysRoot)
    : mountInfo_(std::move(mountInfo)), sysRoot_(std::move(sysRoot)) {}

LinuxVolumes::~LinuxVolumes() {
    if (watch_ >= 0) ::close(watch_);
}

// The kernel flags a mountinfo descriptor (POLLPRI) after every mount change; until then the
// table read last still holds, and a flow's question costs no read of the table.
std::shared_ptr<const MountTable> LinuxVolumes::mounts() {
    std::lock_guard lock(lock_);
    if (watch_ < 0) watch_ = ::open(mountInfo_.c_str(), O_RDONLY | O_CLOEXEC);
    bool changed = !table_;
    if (watch_ >= 0 && table_) {
        pollfd watched{watch_, POLLPRI, 0};
        changed = ::poll(&watched, 1, 0) > 0 && (watched.revents & (POLLPRI | POLLERR)) != 0;
    }
    if (changed) {
        const auto content = readKernelFile(mountInfo_);
        table_ = std::make_shared<const MountTable>(MountTable::parse(content.value_or("")));
        volumes_.clear();
    }
    return table_;
}

std::optional<std::string> LinuxVolumes::volumePath(std::string_view path) {
    if (path.empty()) return std::nullopt;
    std::string file(path);
    const auto table = mounts();
    {
        std::lock_guard lock(lock_);
        if (const auto known = volumes_.find(file); known != volumes_.end() && table == table_) return known->second;
    }
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0) return std::nullopt;
    const auto* mount = table->mountHolding(file, status.st_dev);
    if (!mount) return std::nullopt;
    std::lock_guard lock(lock_);
    // Judged by a table that a mount change has replaced since: not kept.
    if (table == table_) {
        if (volumes_.size() >= pathCacheLimit) volumes_.clear();
        volumes_.insert_or_assign(std::move(file), mount->mountPoint);
    }
    return mount->mountPoint;
}

std::optional<VolumeFlags> LinuxVolumes::flags(std::string_view volumePath) {
    const auto table = mounts();
    const auto* mount = table->mountAt(volumePath);
    if (!mount) return std::nullopt;
    const auto blockLink =
        sysRoot_ / "dev" / "block" / (std::to_string(mount->major) + ":" + std::to_string(mount->minor));
    auto device = resolvedPath(blockLink);
    if (!device) return std::nullopt;
    auto disk = diskOf(*device);
    for (int depth = 0; depth < maximumStackDepth; ++depth) {
        const auto lower = lowerDevice(disk);
        if (!lower) break;
        disk = diskOf(*lower);
    }
    const auto removable = readKernelFile(disk / "removable");
    if (!removable) return std::nullopt;
    const bool usb = passesThroughUSB(disk);
    return VolumeFlags{.removable = removable->starts_with('1'), .internal = !usb, .ejectable = usb};
}

}  // namespace tolva::platform
