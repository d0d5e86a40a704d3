#include "system/VideoDevices.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/fanotify.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <utility>

#include "KernelFiles.h"

namespace sentora {
namespace {

std::optional<std::int32_t> processNumber(const char* name) {
    std::int32_t pid = 0;
    const auto end = name + std::strlen(name);
    const auto [at, error] = std::from_chars(name, end, pid);
    if (error != std::errc() || at != end || pid <= 0) return std::nullopt;
    return pid;
}

// Reads open folders straight from the kernel, a large block per call, into a buffer kept for
// the whole scan: a folder handle of the C library would cost two more calls per process.
class FolderReader {
public:
    // Calls `each` with every entry of the folder open as `fd` but "." and "..", until it
    // returns false or the folder ends.
    template <class Each>
    void forEach(int fd, Each each) {
        for (;;) {
            const auto length = ::getdents64(fd, buffer_.data(), buffer_.size());
            if (length <= 0) return;
            for (std::size_t at = 0; at < static_cast<std::size_t>(length);) {
                const auto* entry = reinterpret_cast<const dirent64*>(buffer_.data() + at);
                at += entry->d_reclen;
                const char* name = entry->d_name;
                if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
                if (!each(*entry)) return;
            }
        }
    }

private:
    alignas(dirent64) std::array<char, 32 * 1024> buffer_{};
};

enum class Table { unreadable, empty, holdsDevice, other };

// What the descriptor table of the process `pid` (a folder name under the open `procFolder`)
// shows.
Table readTable(int procFolder, const char* pid, std::span<const std::string> prefixes, FolderReader& reader) {
    std::array<char, 32> fdFolder{};
    if (std::snprintf(fdFolder.data(), fdFolder.size(), "%s/fd", pid) >= static_cast<int>(fdFolder.size())) {
        return Table::unreadable;
    }
    const int fds = ::openat(procFolder, fdFolder.data(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fds < 0) return Table::unreadable;
    auto table = Table::empty;
    std::array<char, 512> target{};
    reader.forEach(fds, [&](const dirent64& fd) {
        table = Table::other;
        const auto length = ::readlinkat(fds, fd.d_name, target.data(), target.size());
        if (length <= 0) return true;
        const std::string_view link(target.data(), static_cast<std::size_t>(length));
        const bool holds =
            std::ranges::any_of(prefixes, [&](const std::string& prefix) { return link.starts_with(prefix); });
        if (holds) table = Table::holdsDevice;
        return !holds;
    });
    ::close(fds);
    return table;
}

bool isKernelThread(int procFolder, const char* pid) {
    const auto stat = tolva::platform::readKernelFileAt(procFolder, (std::string(pid) + "/stat").c_str());
    const auto line = stat ? tolva::platform::parseProcessStatLine(*stat) : std::nullopt;
    return line && (line->flags & tolva::platform::kernelThreadFlag) != 0;
}

}  // namespace

bool KernelThreads::contains(std::int32_t pid, std::uint64_t inode) const {
    std::lock_guard lock(mutex_);
    const auto found = threads_.find(pid);
    return found != threads_.end() && found->second == inode;
}

void KernelThreads::replace(Known threads) {
    std::lock_guard lock(mutex_);
    threads_ = std::move(threads);
}

// Kernel threads are a good part of a machine's processes; only an empty table can be one, and
// its stat line is read once in its life.
std::vector<std::int32_t> videoDeviceHolders(const std::filesystem::path& procRoot,
                                             std::span<const std::string> devicePrefixes, std::int32_t ownPID,
                                             KernelThreads* kernelThreads) {
    std::vector<std::int32_t> holders;
    const int procFolder = ::open(procRoot.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (procFolder < 0) return holders;
    auto processes = std::make_unique<FolderReader>();
    auto tables = std::make_unique<FolderReader>();
    // Without privileges only one's own processes' tables can be read: asking for the owner of a
    // process's folder costs half a refused attempt to open its table, and on a desktop most
    // processes are the system's and its kernel threads.
    const uid_t user = ::geteuid();
    KernelThreads::Known threads;
    processes->forEach(procFolder, [&](const dirent64& entry) {
        const char* name = entry.d_name;
        const auto pid = processNumber(name);
        if (!pid || *pid == ownPID) return true;
        if (kernelThreads && kernelThreads->contains(*pid, entry.d_ino)) {
            threads.emplace(*pid, entry.d_ino);
            return true;
        }
        struct stat owner {};
        if (user != 0 && (::fstatat(procFolder, name, &owner, 0) != 0 || owner.st_uid != user)) return true;
        const auto table = readTable(procFolder, name, devicePrefixes, *tables);
        if (table == Table::holdsDevice) holders.push_back(*pid);
        if (table == Table::empty && kernelThreads && isKernelThread(procFolder, name)) {
            threads.emplace(*pid, entry.d_ino);
        }
        return true;
    });
    ::close(procFolder);
    if (kernelThreads) kernelThreads->replace(std::move(threads));
    std::ranges::sort(holders);
    return holders;
}

std::vector<std::int32_t> videoDeviceHoldersAmong(const std::filesystem::path& procRoot,
                                                  std::span<const std::string> devicePrefixes,
                                                  std::span<const std::int32_t> pids, std::int32_t ownPID) {
    std::vector<std::int32_t> holders;
    const int procFolder = ::open(procRoot.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (procFolder < 0) return holders;
    auto tables = std::make_unique<FolderReader>();
    for (const auto pid : pids) {
        if (pid <= 0 || pid == ownPID) continue;
        if (readTable(procFolder, std::to_string(pid).c_str(), devicePrefixes, *tables) == Table::holdsDevice) {
            holders.push_back(pid);
        }
    }
    ::close(procFolder);
    std::ranges::sort(holders);
    const auto [first, last] = std::ranges::unique(holders);
    holders.erase(first, last);
    return holders;
}

VideoDeviceEvents::VideoDeviceEvents(std::vector<std::string> devicePrefixes)
    : prefixes_(std::move(devicePrefixes)), inotify_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (inotify_ < 0) return;
    std::set<std::filesystem::path> folders;
    for (const auto& prefix : prefixes_) folders.insert(std::filesystem::path(prefix).parent_path());
    for (const auto& folder : folders) {
        if (const int watch = ::inotify_add_watch(inotify_, folder.c_str(), IN_CREATE | IN_DELETE); watch >= 0) {
            folders_[watch] = folder;
        }
    }
    // Only the administrator is told who opened a file; anyone else is told it was opened, which
    // the folder's notifications say as well. A mark on a file never opens it, so the kernel
    // is asked for file ids rather than descriptors: it need not open a camera to report one.
    if (::geteuid() == 0) {
        fanotify_ =
            ::fanotify_init(FAN_CLASS_NOTIF | FAN_CLOEXEC | FAN_NONBLOCK | FAN_REPORT_FID, O_RDONLY | O_CLOEXEC);
    }
    watchDevices();
}

VideoDeviceEvents::~VideoDeviceEvents() {
    if (inotify_ >= 0) ::close(inotify_);
    if (fanotify_ >= 0) ::close(fanotify_);
}

// Where one device cannot be marked (a file system without file ids), none is named, and the
// devices are watched as the folder is. Marking or watching a device twice keeps one, so every
// device present is simply watched again.
void VideoDeviceEvents::watchDevices() {
    std::vector<std::filesystem::path> devices;
    for (const auto& prefix : prefixes_) {
        const std::filesystem::path pattern(prefix);
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(pattern.parent_path(), error)) {
            if (isDevice(entry.path())) devices.push_back(entry.path());
        }
    }
    for (const auto& device : devices) {
        if (fanotify_ >= 0 &&
            ::fanotify_mark(fanotify_, FAN_MARK_ADD, FAN_OPEN | FAN_CLOSE, AT_FDCWD, device.c_str()) != 0) {
            stopNaming();
        }
    }
    if (fanotify_ >= 0) return;
    for (const auto& device : devices) ::inotify_add_watch(inotify_, device.c_str(), IN_OPEN | IN_CLOSE);
}

bool VideoDeviceEvents::isDevice(const std::filesystem::path& path) const {
    return std::ranges::any_of(prefixes_, [&](const std::string& prefix) { return path.native().starts_with(prefix); });
}

void VideoDeviceEvents::stopNaming() {
    ::close(fanotify_);
    fanotify_ = -1;
}

VideoDeviceActivity VideoDeviceEvents::take() {
    VideoDeviceActivity activity;
    if (inotify_ < 0) {
        activity.changed = true;
        return activity;
    }
    activity.changed = std::exchange(first_, false);
    activity.named = !activity.changed;
    readFolderEvents(activity);
    if (fanotify_ >= 0) {
        readOpenEvents(activity);
    } else {
        activity.named = false;
    }
    return activity;
}

// The folders' notifications (and the devices' where the kernel names no one) say only that
// something happened: a video device came or went, or was opened or closed. Other files of the
// folders are passed over.
void VideoDeviceEvents::readFolderEvents(VideoDeviceActivity& activity) {
    bool created = false;
    alignas(inotify_event) std::array<char, 4096> buffer{};
    for (;;) {
        const auto length = ::read(inotify_, buffer.data(), buffer.size());
        if (length <= 0) break;
        for (std::size_t at = 0; at < static_cast<std::size_t>(length);) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
            at += sizeof(inotify_event) + event->len;
            const auto folder = folders_.find(event->wd);
            if (folder != folders_.end() && (event->len == 0 || !isDevice(folder->second / event->name))) continue;
            if (event->mask & IN_CREATE) created = true;
            activity.changed = true;
            activity.named = false;
        }
    }
    if (created) watchDevices();
}

// Events of one process on one file can come merged into one (an open and its close, two
// opens): the process is named all the same, which is all that is read from them.
void VideoDeviceEvents::readOpenEvents(VideoDeviceActivity& activity) {
    alignas(fanotify_event_metadata) std::array<char, 4096> buffer{};
    for (;;) {
        auto length = ::read(fanotify_, buffer.data(), buffer.size());
        if (length <= 0) break;
        auto* event = reinterpret_cast<fanotify_event_metadata*>(buffer.data());
        for (; FAN_EVENT_OK(event, length); event = FAN_EVENT_NEXT(event, length)) {
            activity.changed = true;
            if (event->fd >= 0) ::close(event->fd);
            const bool lost = event->vers != FANOTIFY_METADATA_VERSION || (event->mask & FAN_Q_OVERFLOW) != 0;
            if (lost || ((event->mask & FAN_OPEN) != 0 && event->pid <= 0)) {
                activity.named = false;
            } else if ((event->mask & FAN_OPEN) != 0) {
                activity.openers.push_back(event->pid);
            }
        }
    }
}

}  // namespace sentora
