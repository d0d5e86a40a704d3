#include "system/VideoDevices.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <optional>
#include <set>
#include <utility>

namespace sentora {
namespace {

std::optional<std::int32_t> processNumber(const char* name) {
    std::int32_t pid = 0;
    const auto end = name + std::strlen(name);
    const auto [at, error] = std::from_chars(name, end, pid);
    if (error != std::errc() || at != end || pid <= 0) return std::nullopt;
    return pid;
}

bool holdsDevice(int procFolder, const char* pid, std::span<const std::string> prefixes) {
    const std::string fdFolder = std::string(pid) + "/fd";
    const int fds = ::openat(procFolder, fdFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fds < 0) return false;
    DIR* entries = ::fdopendir(fds);
    if (!entries) {
        ::close(fds);
        return false;
    }
    bool holds = false;
    std::array<char, 512> target{};
    while (!holds) {
        const dirent* entry = ::readdir(entries);
        if (!entry) break;
        if (entry->d_name[0] == '.') continue;
        const auto length = ::readlinkat(fds, entry->d_name, target.data(), target.size());
        if (length <= 0) continue;
        const std::string_view link(target.data(), static_cast<std::size_t>(length));
        holds = std::ranges::any_of(prefixes, [&](const std::string& prefix) { return link.starts_with(prefix); });
    }
    ::closedir(entries);
    return holds;
}

}  // namespace

std::vector<std::int32_t> videoDeviceHolders(const std::filesystem::path& procRoot,
                                             std::span<const std::string> devicePrefixes, std::int32_t ownPID) {
    std::vector<std::int32_t> holders;
    const int procFolder = ::open(procRoot.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (procFolder < 0) return holders;
    const int listing = ::dup(procFolder);
    DIR* processes = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!processes) {
        if (listing >= 0) ::close(listing);
        ::close(procFolder);
        return holders;
    }
    // Without privileges only one's own processes' tables can be read: asking for the owner of a
    // process's folder costs half a refused attempt to open its table, and on a desktop most
    // processes are the system's and its kernel threads.
    const uid_t user = ::geteuid();
    while (const dirent* entry = ::readdir(processes)) {
        const auto pid = processNumber(entry->d_name);
        if (!pid || *pid == ownPID) continue;
        struct stat owner {};
        if (user != 0 && (::fstatat(procFolder, entry->d_name, &owner, 0) != 0 || owner.st_uid != user)) continue;
        if (holdsDevice(procFolder, entry->d_name, devicePrefixes)) holders.push_back(*pid);
    }
    ::closedir(processes);
    ::close(procFolder);
    std::ranges::sort(holders);
    return holders;
}

VideoDeviceEvents::VideoDeviceEvents(std::vector<std::string> devicePrefixes)
    : prefixes_(std::move(devicePrefixes)), inotify_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (inotify_ < 0) return;
    std::set<std::filesystem::path> folders;
    for (const auto& prefix : prefixes_) folders.insert(std::filesystem::path(prefix).parent_path());
    for (const auto& folder : folders) ::inotify_add_watch(inotify_, folder.c_str(), IN_CREATE | IN_DELETE);
    watchDevices();
}

VideoDeviceEvents::~VideoDeviceEvents() {
    if (inotify_ >= 0) ::close(inotify_);
}

// Adding a watch twice keeps one, so every device present is simply watched again.
void VideoDeviceEvents::watchDevices() {
    for (const auto& prefix : prefixes_) {
        const std::filesystem::path pattern(prefix);
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(pattern.parent_path(), error)) {
            if (!entry.path().native().starts_with(prefix)) continue;
            ::inotify_add_watch(inotify_, entry.path().c_str(), IN_OPEN | IN_CLOSE);
        }
    }
}

bool VideoDeviceEvents::takeChanged() {
    if (inotify_ < 0) return true;
    bool changed = std::exchange(first_, false);
    bool created = false;
    alignas(inotify_event) std::array<char, 4096> buffer{};
    for (;;) {
        const auto length = ::read(inotify_, buffer.data(), buffer.size());
        if (length <= 0) break;
        for (std::size_t at = 0; at < static_cast<std::size_t>(length);) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
            if (event->mask & IN_CREATE) created = true;
            changed = true;
            at += sizeof(inotify_event) + event->len;
        }
    }
    if (created) watchDevices();
    return changed;
}

}  // namespace sentora
