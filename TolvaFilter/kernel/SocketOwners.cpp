/*
 * Finds the process behind a queued packet, going from kernel records to a search of /proc. An
 * outgoing TCP flow is first looked up among the recorded connects; otherwise the kernel is asked
 * for the socket, by netlink or from the ping list, and its cookie is looked up in the records. If
 * those name no owner, holder searches descriptor folders for the socket's inode. lookUpMutex_
 * covers the shared netlink socket and the version cache, mutex_ the counters and what the search
 * remembers; where both are held, lookUpMutex_ is taken first.
 */
#include "kernel/SocketOwners.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/PingSockets.h"
#include "kernel/SocketKey.h"

namespace tolva {
namespace {

// The most processes recent_ keeps; a search reads these before it lists /proc.
constexpr std::size_t recentOwners = 64;
constexpr std::size_t placeCapacity = 65'536;

// Closes its descriptor on each way out of a scope. Copying is off because two owners would close
// the same number twice; a negative one, from a failed open, is held but not closed.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Header and body lie back to back and go out as one datagram, so sizeof is also the message
// length.
struct DiagRequest {
    nlmsghdr header;
    inet_diag_req_v2 request;
};

// One exact inet_diag request of `type`; `localFirst` says which end goes into the request's source.
DiagRequest exactRequest(const PacketTuple& tuple, bool outbound, bool localFirst, std::uint16_t type,
                         std::uint16_t flags, std::uint32_t sequence) {
    DiagRequest message{};
    message.header.nlmsg_len = sizeof message;
    message.header.nlmsg_type = type;
    message.header.nlmsg_flags = flags;
    message.header.nlmsg_seq = sequence;
    auto& request = message.request;
    request.sdiag_family = tuple.family == PacketTuple::Family::ipv4 ? AF_INET : AF_INET6;
    request.sdiag_protocol = tuple.protocol;
    // All bits set: the socket's TCP state does not rule it out.
    request.idiag_states = ~0u;
    // These values tell the kernel not to compare the cookie, which is not known yet.
    request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
    const auto& local = outbound ? tuple.source : tuple.destination;
    const auto& remote = outbound ? tuple.destination : tuple.source;
    const auto localPort = outbound ? tuple.sourcePort : tuple.destinationPort;
    const auto remotePort = outbound ? tuple.destinationPort : tuple.sourcePort;
    const auto& first = localFirst ? local : remote;
    const auto& second = localFirst ? remote : local;
    std::memcpy(request.id.idiag_src, first.data(), sizeof request.id.idiag_src);
    std::memcpy(request.id.idiag_dst, second.data(), sizeof request.id.idiag_dst);
    // Tuple ports are in host order, the request's in network order. An outbound UDP packet from
    // 5000 to 53 has the remote end first, so sport is 53 and dport 5000; for TCP it is the other
    // way round.
    request.id.idiag_sport = htons(localFirst ? localPort : remotePort);
    request.id.idiag_dport = htons(localFirst ? remotePort : localPort);
    return message;
}

// Sends one lookup and waits for its answer; a failed send, a failed or short read and an error
// reply all give nothing. `sequence` must differ from those of earlier requests on `fd`, or a late
// answer could be taken for this one.
std::optional<SocketIdentity> ask(int fd, std::uint32_t sequence, const PacketTuple& tuple, bool outbound,
                                  bool localFirst) {
    const auto message = exactRequest(tuple, outbound, localFirst, SOCK_DIAG_BY_FAMILY, NLM_F_REQUEST, sequence);
    if (::send(fd, &message, sizeof message, 0) < 0) return std::nullopt;

    alignas(nlmsghdr) char buffer[1024];
    const auto* answer = reinterpret_cast<const nlmsghdr*>(buffer);
    // The socket is kept between requests: an answer left over from an earlier one is passed over.
    do {
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        // The cast keeps the comparison signed, so that recv's -1 counts as too short.
        if (got < static_cast<ssize_t>(sizeof(nlmsghdr))) return std::nullopt;
    } while (answer->nlmsg_seq != message.header.nlmsg_seq);
    // A failed lookup comes back as a message of another type, and the length is checked before
    // the body is read.
    if (answer->nlmsg_type != SOCK_DIAG_BY_FAMILY || answer->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg))) {
        return std::nullopt;
    }
    const auto* diag = static_cast<const inet_diag_msg*>(NLMSG_DATA(answer));
    // The 64-bit cookie comes in two halves, the low one first: {2, 1} becomes 0x100000002.
    const auto cookie = static_cast<std::uint64_t>(diag->id.idiag_cookie[1]) << 32 | diag->id.idiag_cookie[0];
    return SocketIdentity{diag->idiag_inode, diag->idiag_uid, cookie};
}

// Takes a name only when all of it is a positive number: "4711" gives 4711, while "self", "12a"
// and ".." give nothing.
std::optional<pid_t> pidOf(const char* name) {
    pid_t pid = 0;
    const auto* end = name + std::strlen(name);
    const auto [at, error] = std::from_chars(name, end, pid);
    if (error != std::errc() || at != end || pid <= 0) return std::nullopt;
    return pid;
}

}  // namespace

std::optional<SocketIdentity> lookUpSocket(int diagSocket, std::uint32_t sequence, const PacketTuple& tuple,
                                           QueuedPacket::Hook hook) {
    // Anything but the input hook is treated as outbound, with the tuple's source as the local
    // end.
    const bool outbound = hook != QueuedPacket::Hook::input;
    // TCP requests name the local end first; UDP and UDP-Lite requests the remote one (the
    // kernel's order).
    const bool udp = tuple.protocol == IPPROTO_UDP || tuple.protocol == IPPROTO_UDPLITE;
    return ask(diagSocket, sequence, tuple, outbound, !udp);
}

// Asks the kernel to destroy the TCP socket whose local end is the tuple's source, and reports
// whether it did. The kernel wants network administration rights for this; a refusal gives false
// like the other failures.
bool abortSocket(const PacketTuple& tuple) {
    Descriptor fd(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG));
    if (fd.get() < 0 || tuple.protocol != IPPROTO_TCP) return false;
    const auto message = exactRequest(tuple, true, true, SOCK_DESTROY, NLM_F_REQUEST | NLM_F_ACK, 1);
    if (::send(fd.get(), &message, sizeof message, 0) < 0) return false;
    alignas(nlmsghdr) char buffer[512];
    const ssize_t got = ::recv(fd.get(), buffer, sizeof buffer, 0);
    if (got < static_cast<ssize_t>(NLMSG_LENGTH(sizeof(nlmsgerr)))) return false;
    const auto* answer = reinterpret_cast<const nlmsghdr*>(buffer);
    // With NLM_F_ACK, success also arrives as NLMSG_ERROR, with the error field 0.
    return answer->nlmsg_type == NLMSG_ERROR && static_cast<const nlmsgerr*>(NLMSG_DATA(answer))->error == 0;
}

// The three pointers may be null; each is tested before use. procRoot_ has to copy the path before
// processes_ takes it by move, and members are initialised in the order the class declares them,
// so procRoot_ must be declared ahead of processes_.
SocketOwners::SocketOwners(std::shared_ptr<const ConnectRecords> records, std::filesystem::path procRoot,
                           std::shared_ptr<const UndecidedSockets> sockets,
                           std::shared_ptr<const platform::ExecutedPrograms> executed, std::size_t processHandles)
    : records_(std::move(records)),
      sockets_(std::move(sockets)),
      executed_(std::move(executed)),
      procRoot_(procRoot),
      processes_(std::move(procRoot)),
      versions_(processHandles) {}

SocketOwners::~SocketOwners() {
    if (diagSocket_ >= 0) ::close(diagSocket_);
}

std::optional<FlowOwner> SocketOwners::owner(const PacketTuple& tuple, QueuedPacket::Hook hook) {
    std::unique_lock lookUp(lookUpMutex_);
    // Opened on first use and kept. After a failure diagSocket_ stays negative, so the next call
    // tries again. If the cookie cannot be read, netns_ is not assigned, and while it is empty the
    // connect records below are skipped.
    if (diagSocket_ < 0) {
        diagSocket_ = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
        if (diagSocket_ < 0) return std::nullopt;
        if (const auto cookie = namespaceCookie(diagSocket_)) netns_ = *cookie;
    }
    if (records_ && netns_ && tuple.protocol == IPPROTO_TCP && hook == QueuedPacket::Hook::output) {
        if (const auto connect = records_->takeConnect(tuple, *netns_)) {
            // When no version can be found, the lookup goes on with the socket itself. versioned
            // has already added to fromRecords, so a flow answered here counts both there and in
            // fromConnects.
            if (auto recorded = versioned(connect->owner, connect->socketCookie)) {
                std::lock_guard lock(mutex_);
                ++counters_.fromConnects;
                return recorded;
            }
        }
    }
    const bool ping = tuple.protocol == IPPROTO_ICMP || tuple.protocol == IPPROTO_ICMPV6;
    const auto socket = ping ? pingSocket(tuple) : lookUpSocket(diagSocket_, ++diagSequence_, tuple, hook);
    if (!socket || socket->inode == 0) {
        // Gone already: a datagram's socket can be closed, and its program exited, before the
        // datagram is looked at. What the kernel noted when it was sent still names them.
        const auto cookie = sockets_ && hook == QueuedPacket::Hook::output ? sockets_->sender(tuple) : std::nullopt;
        return cookie ? recordedOwner(*cookie) : std::nullopt;
    }
    if (auto recorded = recordedOwner(socket->cookie)) return recorded;
    // Released before the search through /proc, which can be long, so that other lookups can use
    // the netlink socket meanwhile.
    lookUp.unlock();
    const auto pid = holder(socket->inode, socket->uid);
    if (!pid) return std::nullopt;
    const auto version = processes_.version(*pid);
    struct stat process {};
    // The folder's group serves as the process's. If the process has gone since the search, no
    // owner is given rather than half of one.
    if (!version || ::stat((procRoot_ / std::to_string(*pid)).c_str(), &process) != 0) return std::nullopt;
    std::lock_guard lock(mutex_);
    ++counters_.fromProc;
    return FlowOwner{
        .pid = *pid, .pidVersion = *version, .uid = socket->uid, .gid = process.st_gid, .socketCookie = socket->cookie};
}

// The socket tables know no ping sockets; the kernel's list of them names the socket and its user.
std::optional<SocketIdentity> SocketOwners::pingSocket(const PacketTuple& tuple) const {
    const auto found = PingSocket::lookUp(procRoot_, tuple);
    if (!found) return std::nullopt;
    return SocketIdentity{.inode = found->inode, .uid = found->uid};
}

// The process the connect records name for the socket, with its version. Under `lookUpMutex_`.
std::optional<FlowOwner> SocketOwners::recordedOwner(std::uint64_t cookie) {
    const auto recorded = records_ ? records_->owner(cookie) : std::nullopt;
    return recorded ? versioned(*recorded, cookie) : std::nullopt;
}

// The recorded process with its version: as the record names it, else from the process that
// holds its id now, else from the exec of a process that has exited since. Under `lookUpMutex_`.
std::optional<FlowOwner> SocketOwners::versioned(const ConnectRecords::Owner& recorded, std::uint64_t cookie) {
    auto version = recorded.version;
    if (!version) version = versions_.version(recorded.tgid);
    if (!version && executed_) version = executed_->latestVersion(recorded.tgid);
    if (!version) return std::nullopt;
    // Taken while lookUpMutex_ is held, and released on return, so that owner can lock it again
    // for its own count.
    std::lock_guard lock(mutex_);
    ++counters_.fromRecords;
    return FlowOwner{.pid = recorded.tgid,
                     .pidVersion = *version,
                     .uid = recorded.uid,
                     .gid = recorded.gid,
                     .socketCookie = cookie,
                     .program = recorded.program};
}

SocketOwners::Counters SocketOwners::counters() const {
    std::lock_guard lock(mutex_);
    return counters_;
}

// Searches in three steps under mutex_: the remembered place of the inode, the processes that
// lately held a wanted socket, then the processes listed in /proc. `uid` is the socket's user and
// narrows the last step only.
std::optional<pid_t> SocketOwners::holder(std::uint64_t inode, std::uint32_t uid) {
    std::lock_guard lock(mutex_);
    if (const auto known = places_.find(inode); known != places_.end()) {
        // A remembered place can be out of date, since descriptors are closed and their numbers
        // reused, so the link is read again first.
        if (holds(known->second, inode)) return known->second.pid;
        places_.erase(known);
    }
    // Processes read in this step are left out of the full search below.
    std::vector<pid_t> looked;
    for (const auto pid : recent_) {
        looked.push_back(pid);
        if (const auto fd = socketFd(pid, inode)) return pid;
    }
    std::vector<pid_t> candidates;
    if (auto* folder = ::opendir(procRoot_.c_str())) {
        while (const auto* entry = ::readdir(folder)) {
            if (const auto pid = pidOf(entry->d_name)) candidates.push_back(*pid);
        }
        ::closedir(folder);
    }
    // Newest first: the process behind a new flow has most likely just started.
    std::sort(candidates.begin(), candidates.end(), std::greater<>());
    // A process whose descriptors changed since they were last read (the kernel gives a
    // descriptor folder's count as its size) is read at once; the others only when none of those
    // holds the socket.
    std::erase_if(descriptorCounts_, [&](const auto& entry) {
        return !std::binary_search(candidates.begin(), candidates.end(), entry.first, std::greater<>());
    });
    std::vector<std::pair<pid_t, off_t>> quiet;
    const auto read = [&](pid_t pid, off_t count) {
        descriptorCounts_[pid] = count;
        if (!socketFd(pid, inode)) return false;
        recent_.push_front(pid);
        if (recent_.size() > recentOwners) recent_.pop_back();
        return true;
    };
    for (const auto pid : candidates) {
        if (std::find(looked.begin(), looked.end(), pid) != looked.end()) continue;
        struct stat descriptors {};
        const auto folder = procRoot_ / std::to_string(pid) / "fd";
        // The folder is the process's user's, or root's when the process made itself undumpable
        // (as any program may): those are read too, or their flows would have no owner.
        if (::stat(folder.c_str(), &descriptors) != 0 || (descriptors.st_uid != uid && descriptors.st_uid != 0)) {
            continue;
        }
        const auto before = descriptorCounts_.find(pid);
        // An equal count does not prove that nothing changed. A process going from 12 descriptors
        // to 13 is read in this pass; one that closed a descriptor and opened another still shows
        // 12 and waits in `quiet` for the second pass.
        if (before != descriptorCounts_.end() && before->second == descriptors.st_size) {
            quiet.emplace_back(pid, descriptors.st_size);
        } else if (read(pid, descriptors.st_size)) {
            return pid;
        }
    }
    for (const auto& [pid, count] : quiet) {
        if (read(pid, count)) return pid;
    }
    return std::nullopt;
}

bool SocketOwners::holds(const Place& place, std::uint64_t inode) const {
    const auto link = procRoot_ / std::to_string(place.pid) / "fd" / std::to_string(place.fd);
    char target[64];
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target);
    const auto expected = "socket:[" + std::to_string(inode) + "]";
    // readlink adds no terminator and gives -1 on failure. Comparing lengths first rules that out
    // and keeps memcmp within the bytes it wrote.
    return length == static_cast<ssize_t>(expected.size()) &&
           std::memcmp(target, expected.data(), expected.size()) == 0;
}

// Reads every descriptor link of `pid` once, remembering each socket it sees on the way.
std::optional<int> SocketOwners::socketFd(pid_t pid, std::uint64_t inode) {
    const auto folder = procRoot_ / std::to_string(pid) / "fd";
    Descriptor dirFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dirFd.get() < 0) return std::nullopt;
    // closedir closes the descriptor handed to fdopendir, so that gets a duplicate and dirFd stays
    // valid for readlinkat.
    auto* listing = ::fdopendir(::dup(dirFd.get()));
    if (!listing) return std::nullopt;
    std::optional<int> found;
    while (const auto* entry = ::readdir(listing)) {
        const auto fd = pidOf(entry->d_name);
        if (!fd) continue;
        char target[64];
        const ssize_t length = ::readlinkat(dirFd.get(), entry->d_name, target, sizeof target - 1);
        // The shortest link with a digit in it, socket:[1], has 10 characters.
        if (length <= 9 || std::memcmp(target, "socket:[", 8) != 0) continue;
        std::uint64_t seen = 0;
        // Stops before the closing bracket: in socket:[4711], 13 characters long, the digits are
        // at positions 8 to 11.
        if (std::from_chars(target + 8, target + length - 1, seen).ec != std::errc()) continue;
        remember(seen, {pid, *fd});
        // No early return: the sockets still to come are remembered too, so later lookups for them
        // can skip the search. If several descriptors share the socket, the last one read is kept.
        if (seen == inode) found = *fd;
    }
    ::closedir(listing);
    return found;
}

// Called with mutex_ held. A full map is emptied as a whole; its entries only save work, so losing
// them costs another search and not a wrong answer.
void SocketOwners::remember(std::uint64_t inode, Place place) {
    if (places_.size() >= placeCapacity) places_.clear();
    places_[inode] = place;
}

}  // namespace tolva
