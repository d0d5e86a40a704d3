#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>

namespace tolva {

// A small process that shares a packet queue's socket and outlives the daemon. When the daemon
// dies without a word (killed, crashed), the kernel would drop every packet it held: a connect
// whose SYN was held then waits for its next retransmit, which the time already held has pushed
// seconds to a minute away. The keeper sees the daemon go and, where the queue's stance lets
// unanswered packets pass, accepts every held packet at once; then it lets the socket go, so the
// queue is unbound and the rules' bypass takes over.
class QueueKeeper {
public:
    // Starts the keeper of the bound queue `number` on `socket`. `releases`: whether held packets
    // pass when the daemon is gone.
    static std::expected<std::unique_ptr<QueueKeeper>, std::string> start(int socket, std::uint16_t number,
                                                                          bool releases);
    // Lets the keeper go (answering what the queue still holds, as on the daemon's death) and
    // waits for it, so that the queue is unbound on return.
    ~QueueKeeper();

    QueueKeeper(const QueueKeeper&) = delete;
    QueueKeeper& operator=(const QueueKeeper&) = delete;

    // The id of the newest packet the daemon read: the queue's held packets lie around it.
    void noteReceived(std::uint32_t id) { shared_->newestId.store(id, std::memory_order_relaxed); }
    void setReleases(bool releases) { shared_->releases.store(releases, std::memory_order_relaxed); }

private:
    // What the daemon keeps the keeper up to date with, in memory they share.
    struct Shared {
        std::atomic<std::uint32_t> newestId{0};
        std::atomic<bool> releases{false};
    };

    QueueKeeper(Shared* shared, pid_t pid, int hangup) : shared_(shared), pid_(pid), hangup_(hangup) {}

    [[noreturn]] static void keep(int socket, int hangup, std::uint16_t number, const Shared& shared);

    Shared* shared_;
    pid_t pid_;
    int hangup_;  // the daemon's end of a pipe: the keeper sees it close
};

}  // namespace tolva
