#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace tolva {

// Sends a queue's verdicts, on a thread of its own while the reader has more packets waiting, so
// that the kernel's work behind each verdict (the packet's way on; over a local link the whole
// handshake) runs beside the next decisions instead of before them. A verdict given while others
// wait goes behind them: verdicts leave in the order given, so datagrams of one flow stay in order.
class VerdictSender {
public:
    struct Verdict {
        std::uint32_t id = 0;
        std::optional<std::uint32_t> mark;  // accept carrying it; none: drop
    };
    using Send = std::function<void(const Verdict&)>;

    explicit VerdictSender(Send send);
    // Sends whatever still waits.
    ~VerdictSender();

    VerdictSender(const VerdictSender&) = delete;
    VerdictSender& operator=(const VerdictSender&) = delete;

    // Sends `verdict` on the calling thread when nothing waits to be sent, unless `later` (more
    // packets wait to be decided); else queues it for the sending thread.
    void send(const Verdict& verdict, bool later);

private:
    void run();

    const Send send_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::vector<Verdict> waiting_;
    bool sending_ = false;  // the thread is sending verdicts it took
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace tolva
