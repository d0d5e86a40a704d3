/*
 * Subscribes to the kernel's process events over a netlink connector socket and, at an exec, opens
 * the process's /proc directory to record what it runs. `start` sets up the socket and hands it to
 * an object whose reader thread loops in `run` and calls `capture`; look-ups from other threads
 * meet it at `order_` and `byPid_`, both guarded by `mutex_`. The two must change together,
 * because the map holds iterators into the list.
 */
#include "ExecutedPrograms.h"

#include <fcntl.h>
#include <linux/cn_proc.h>
#include <linux/connector.h>
#include <linux/netlink.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "KernelFiles.h"

namespace tolva::platform {
namespace {

std::string failure(const char* what, int error) { return std::string(what) + ": " + std::strerror(error); }

// Asks the kernel to start (or stop) reporting process events to `fd`: a netlink header, the
// connector's header and the operation, one after the other.
bool listen(int fd, bool on) {
    // The length leaves out any padding after the message: 16 bytes of netlink header, 20 of
    // connector header and 4 of operation make 40.
    constexpr std::size_t length = NLMSG_LENGTH(sizeof(cn_msg) + sizeof(proc_cn_mcast_op));
    alignas(nlmsghdr) char request[NLMSG_SPACE(sizeof(cn_msg) + sizeof(proc_cn_mcast_op))] = {};
    auto* header = reinterpret_cast<nlmsghdr*>(request);
    header->nlmsg_len = length;
    header->nlmsg_type = NLMSG_DONE;
    header->nlmsg_pid = static_cast<__u32>(::getpid());
    auto* message = static_cast<cn_msg*>(NLMSG_DATA(header));
    message->id = {CN_IDX_PROC, CN_VAL_PROC};
    message->len = sizeof(proc_cn_mcast_op);
    const proc_cn_mcast_op operation = on ? PROC_CN_MCAST_LISTEN : PROC_CN_MCAST_IGNORE;
    std::memcpy(message->data, &operation, sizeof operation);
    return ::send(fd, request, length, 0) == static_cast<ssize_t>(length);
}

}  // namespace

std::expected<std::shared_ptr<ExecutedPrograms>, std::string> ExecutedPrograms::start(std::size_t capacity,
                                                                                      std::filesystem::path procRoot) {
    const int events = ::socket(PF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_CONNECTOR);
    if (events < 0) return std::unexpected(failure("cannot open the process events", errno));
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_groups = CN_IDX_PROC;
    if (::bind(events, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || !listen(events, true)) {
        // Kept before the close, which may set errno anew.
        const int error = errno;
        ::close(events);
        return std::unexpected(failure("cannot listen to the process events", error));
    }
    // 4 MiB, so that a burst of events can wait while `capture` works on one. The result goes
    // unchecked: without the right to force the size, the socket keeps the buffer it had.
    const int receiveBuffer = 4 << 20;
    ::setsockopt(events, SOL_SOCKET, SO_RCVBUFFORCE, &receiveBuffer, sizeof receiveBuffer);
    auto stop = StopSignal::make();
    if (!stop) {
        listen(events, false);
        ::close(events);
        return std::unexpected(failure("cannot make the reader's stop signal", stop.error().value()));
    }
    // The constructor is private, out of reach of make_shared. From here on the object owns
    // `events` and closes it in its destructor.
    return std::shared_ptr<ExecutedPrograms>(
        new ExecutedPrograms(events, std::move(*stop), capacity, std::move(procRoot)));
}

ExecutedPrograms::ExecutedPrograms(int events, StopSignal stop, std::size_t capacity, std::filesystem::path procRoot)
    : events_(events),
      stop_(std::move(stop)),
      capacity_(std::max<std::size_t>(capacity, 1)),
      procRoot_(std::move(procRoot)) {
    // Started in the body, when the members that `run` reads are already in place.
    reader_ = std::thread([this] { run(); });
}

ExecutedPrograms::~ExecutedPrograms() {
    // The reader polls the socket until it is joined, so the socket may be closed only after that.
    stop_.raise();
    reader_.join();
    listen(events_, false);
    ::close(events_);
}

void ExecutedPrograms::run() {
    // A program can send and exit within milliseconds of its exec: this thread goes first when
    // the machine is busy (best effort; without the right it runs at the usual priority).
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), -10);
    alignas(nlmsghdr) char buffer[8192];
    for (;;) {
        pollfd ready[2] = {{events_, POLLIN, 0}, stop_.pollEntry()};
        if (::poll(ready, 2, -1) < 0 && errno != EINTR) return;
        if (stop_.raised()) return;
        // After an interrupted poll `revents` is still 0 from the initialiser, so the loop simply
        // goes round again.
        if (!(ready[0].revents & POLLIN)) continue;
        const ssize_t got = ::recv(events_, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got <= 0) continue;  // ENOBUFS: some execs were not reported; nothing to catch up on
        auto length = static_cast<std::size_t>(got);
        for (auto* header = reinterpret_cast<nlmsghdr*>(buffer); NLMSG_OK(header, length);
             header = NLMSG_NEXT(header, length)) {
            const auto* message = static_cast<const cn_msg*>(NLMSG_DATA(header));
            if (message->len < sizeof(proc_event)) continue;
            const auto* event = reinterpret_cast<const proc_event*>(message->data);
            // The thread group's id is the number /proc lists the process under.
            if (event->what == proc_event::PROC_EVENT_EXEC) capture(event->event_data.exec.process_tgid);
        }
    }
}

void ExecutedPrograms::capture(std::int32_t pid) {
    // The reads below go through this one descriptor, so they cannot mix two processes if the id
    // is reused meanwhile.
    const int directory = ::open((procRoot_ / std::to_string(pid)).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0) return;
    Executed executed{pid, 0, {}, nullptr, std::nullopt, std::nullopt};
    const auto stat = readKernelFileAt(directory, "stat");
    const auto line = stat ? parseProcessStatLine(*stat) : std::nullopt;
    std::string path(4096, '\0');
    const ssize_t pathLength = ::readlinkat(directory, "exe", path.data(), path.size());
    auto image = CodeImage::openAt(directory, "exe");
    struct stat owner {};
    if (::fstat(directory, &owner) == 0) executed.ownerUID = owner.st_uid;
    // The namespace's number, as the kernel records it with a flow's program.
    struct stat mounts {};
    // Flag 0 follows the link, so st_ino is the number of the namespace and not that of the link
    // in /proc.
    if (::fstatat(directory, "ns/mnt", &mounts, 0) == 0) {
        executed.mountNamespace = static_cast<std::uint32_t>(mounts.st_ino);
    }
    ::close(directory);
    // Start time, path and image are required; the owner and the mount namespace may stay empty.
    // The check comes after the close so that giving up leaks no descriptor.
    if (!line || pathLength <= 0 || !image) return;
    path.resize(static_cast<std::size_t>(pathLength));
    // Keeps the low 32 bits of the start time: 4294967301 ticks give 5, and 3000000000 give
    // -1294967296. A version passed to `code` has to be cut the same way to match.
    executed.version = static_cast<std::int32_t>(static_cast<std::uint32_t>(line->startTicks));
    executed.path = std::move(path);
    executed.image = std::make_shared<const CodeImage>(std::move(*image));

    std::lock_guard lock(mutex_);
    // A process keeps one entry, that of its latest exec. The map's iterator dangles from here
    // until it is overwritten below, so both steps belong under the same lock.
    if (const auto known = byPid_.find(pid); known != byPid_.end()) order_.erase(known->second);
    order_.push_front(std::move(executed));
    byPid_[pid] = order_.begin();
    // With a capacity of 2, execs by pids 10, 11 and 12 leave 12 and 11. The map entry goes first,
    // since its key is read from the list's last element.
    if (order_.size() > capacity_) {
        byPid_.erase(order_.back().pid);
        order_.pop_back();
    }
}

// The code `executed` holds: what it names is copied under `lock`, the image after it is let go.
Code ExecutedPrograms::codeOf(const Executed& executed, std::unique_lock<std::mutex> lock) {
    // `executed` refers into the list and may be gone once the lock is released, hence the copies
    // of the path and of the shared pointer. If copying the image fails, the path and owner are
    // still returned.
    Code code{.path = executed.path, .ownerUID = executed.ownerUID};
    const auto image = executed.image;
    lock.unlock();
    if (auto copy = image->copy()) code.image = std::move(*copy);
    return code;
}

std::optional<Code> ExecutedPrograms::code(std::int32_t pid, std::int32_t version) const {
    std::unique_lock lock(mutex_);
    const auto found = byPid_.find(pid);
    // A different version means that the id now belongs to another process than the one asked
    // about.
    if (found == byPid_.end() || found->second->version != version) return std::nullopt;
    return codeOf(*found->second, std::move(lock));
}

std::optional<Code> ExecutedPrograms::codeOfFile(std::uint32_t mountNamespace,
                                                 const std::function<bool(const FileIdentity&)>& isFile) const {
    std::unique_lock lock(mutex_);
    // The list runs from newest to oldest, so the first match is the latest exec. `isFile` runs
    // under `mutex_` and must not call back into this object.
    const auto found = std::ranges::find_if(order_, [&](const Executed& executed) {
        return executed.mountNamespace == mountNamespace && isFile(executed.image->identity());
    });
    if (found == order_.end()) return std::nullopt;
    return codeOf(*found, std::move(lock));
}

std::optional<std::int32_t> ExecutedPrograms::latestVersion(std::int32_t pid) const {
    std::lock_guard lock(mutex_);
    const auto found = byPid_.find(pid);
    if (found == byPid_.end()) return std::nullopt;
    return found->second->version;
}

}  // namespace tolva::platform
