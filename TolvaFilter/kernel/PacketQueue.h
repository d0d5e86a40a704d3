#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

struct mnl_socket;
struct nlmsghdr;

namespace tolva {

class QueueKeeper;

// One packet the kernel holds for a verdict: its id in the queue, the hook it was taken on, the
// mark it carries, its socket's owner when the kernel knows it, and its first bytes; and whether
// more packets were read with it, waiting to be handed over after it.
struct QueuedPacket {
    enum class Hook { input, output, other };

    std::uint32_t id = 0;
    Hook hook = Hook::other;
    std::uint32_t mark = 0;
    std::optional<std::uint32_t> uid;
    std::optional<std::uint32_t> gid;
    std::span<const std::uint8_t> bytes;
    bool moreWaiting = false;
};

// The kernel's packet queue (nfnetlink_queue) bound to one queue number in the caller's network
// namespace. Each configuration message goes alone and is acknowledged, so a setting the kernel
// refuses is an error here, never a queue that silently drops every packet. Verdicts may be sent
// from any thread; packets are received on one. A keeper process shares the socket: should this
// process die, a queue that fails open lets what it held pass at once.
class PacketQueue {
public:
    struct Options {
        std::uint16_t number = 0;
        std::uint32_t maxLength = 4096;  // packets the kernel holds before it overflows
        // Overflow passes packets rather than dropping them, and so do held packets when this
        // process dies.
        bool failOpen = true;
        std::uint32_t copyRange = 256;  // bytes of each packet handed over: the headers by default
    };

    static std::expected<std::unique_ptr<PacketQueue>, std::string> open(const Options& options);
    ~PacketQueue();

    PacketQueue(const PacketQueue&) = delete;
    PacketQueue& operator=(const PacketQueue&) = delete;

    using PacketHandler = std::function<void(const QueuedPacket&)>;
    // Waits up to `timeout` for packets and hands each to `handler`, on the calling thread.
    // Returns early when `wake` was called. An error only when the socket fails for good.
    std::expected<void, std::string> receive(std::chrono::milliseconds timeout, const PacketHandler& handler);
    void wake();

    // Lets the packet go on carrying `mark`, or drops it. False when the kernel no longer knows it.
    bool accept(std::uint32_t id, std::uint32_t mark);
    bool drop(std::uint32_t id);

    // Changes what an overflow and this process's death do. Packets that arrive meanwhile go to `handler`; call it on
    // the receiving thread.
    std::expected<void, std::string> setFailOpen(bool failOpen, const PacketHandler& handler);

    // Packets the kernel could not hand over (our socket's buffer was full).
    std::uint64_t lostPackets() const { return lost_.load(); }

    // Hands `handler` each packet of one datagram read from a queue's socket, bound as `portId`:
    // netlink messages as the kernel frames them. What is not a whole packet message is passed over.
    static void readPackets(std::span<const std::uint8_t> datagram, std::uint32_t portId, bool moreWaiting,
                            const PacketHandler& handler);

private:
    PacketQueue(mnl_socket* socket, int wakeFd, std::uint16_t number, std::size_t messageSize);

    std::expected<void, std::string> configure(const char* what, const std::function<void(nlmsghdr*)>& fill,
                                               const PacketHandler* handler = nullptr);
    bool sendVerdict(std::uint32_t id, int verdict, std::optional<std::uint32_t> mark);
    void readNoting(std::span<const std::uint8_t> datagram, bool moreWaiting, const PacketHandler& handler);

    mnl_socket* socket_;
    int wakeFd_;
    std::uint16_t number_;
    std::uint32_t portId_;
    std::atomic<std::uint32_t> sequence_ = 1;
    std::atomic<std::uint64_t> lost_ = 0;
    // Room for a batch of the kernel's messages, read at once by the receiving thread.
    const std::size_t messageSize_;
    const std::unique_ptr<char[]> messages_;
    std::unique_ptr<QueueKeeper> keeper_;  // once bound
};

}  // namespace tolva
