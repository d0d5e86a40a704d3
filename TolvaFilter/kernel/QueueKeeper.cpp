#include "kernel/QueueKeeper.h"

#include <fcntl.h>
#include <libmnl/libmnl.h>
#include <libnetfilter_queue/libnetfilter_queue.h>
#include <linux/netfilter.h>
#include <linux/netfilter/nfnetlink_queue.h>
#include <linux/netlink.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <new>

namespace tolva {
namespace {

// The ids of the packets a queue holds lie close to the newest one read (the queue holds a few
// thousand at most); a batch verdict answers every id up to the one it names in the kernel's
// wrapping order, so naming one this far ahead answers them all.
constexpr std::uint32_t idsAhead = 1u << 30;

std::string errnoText(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

}  // namespace

std::expected<std::unique_ptr<QueueKeeper>, std::string> QueueKeeper::start(int socket, std::uint16_t number,
                                                                            bool releases) {
    void* memory = ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return std::unexpected(errnoText("cannot share memory with the queue's keeper"));
    auto* shared = new (memory) Shared;
    shared->releases.store(releases);
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        ::munmap(memory, sizeof(Shared));
        return std::unexpected(errnoText("cannot make the queue keeper's pipe"));
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        const auto error = errnoText("cannot start the queue's keeper");
        ::close(ends[0]);
        ::close(ends[1]);
        ::munmap(memory, sizeof(Shared));
        return std::unexpected(error);
    }
    if (pid == 0) {
        ::close(ends[1]);
        keep(socket, ends[0], number, *shared);
    }
    ::close(ends[0]);
    return std::unique_ptr<QueueKeeper>(new QueueKeeper(shared, pid, ends[1]));
}

QueueKeeper::~QueueKeeper() {
    ::close(hangup_);
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
    ::munmap(shared_, sizeof(Shared));
}

// The child of a process that may have other threads: only calls that take no lock from here on.
void QueueKeeper::keep(int socket, int hangup, std::uint16_t number, const Shared& shared) {
    // A service manager stopping the daemon signals every process of it: the keeper leaves once
    // the daemon has gone, and answers what it left first.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGPIPE}) ::sigaction(signal, &ignore, nullptr);
    // Nothing else of the daemon's stays open here: not its log, its locks or its listening socket.
    const auto [low, high] = std::minmax(socket, hangup);
    if (low > 0) ::close_range(0, low - 1, 0);
    if (high > low + 1) ::close_range(low + 1, high - 1, 0);
    ::close_range(high + 1, ~0u, 0);

    pollfd gone{hangup, POLLIN, 0};
    while (::poll(&gone, 1, -1) < 0 && errno == EINTR) {
    }
    if (shared.releases.load(std::memory_order_relaxed)) {
        sockaddr_nl kernel{};
        kernel.nl_family = AF_NETLINK;
        const auto send = [&](const nlmsghdr* message) {
            ::sendto(socket, message, message->nlmsg_len, 0, reinterpret_cast<const sockaddr*>(&kernel), sizeof kernel);
        };
        alignas(nlmsghdr) char buffer[128];
        // First a queue that is always full: with it failing open, a packet that comes from here
        // on passes as if no one read the queue, rather than waiting for the socket to close.
        nlmsghdr* full = nfq_nlmsg_put(buffer, NFQNL_MSG_CONFIG, number);
        nfq_nlmsg_cfg_put_qmaxlen(full, 0);
        send(full);
        nlmsghdr* held = nfq_nlmsg_put(buffer, NFQNL_MSG_VERDICT_BATCH, number);
        nfq_nlmsg_verdict_put(held, static_cast<int>(shared.newestId.load(std::memory_order_relaxed) + idsAhead),
                              NF_ACCEPT);
        send(held);
    }
    // Closed before the exit, which first tears down the memory it shares with the daemon.
    ::close(socket);
    ::_exit(0);
}

}  // namespace tolva
