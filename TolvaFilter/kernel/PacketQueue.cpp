/*
 * Receives packets that the kernel holds in a numbered queue and sends back the verdict on each.
 * Opening binds the queue, applies its settings one at a time and starts the keeper last. From
 * then on one thread loops in receive, which waits on the socket and on a wake descriptor, reads
 * datagrams in batches and parses them into packets for the handler. Settings, packets and
 * verdicts share one socket, so a change of setting may meet packets while it waits for its
 * answer, and hands them to a handler too.
 */
#include "kernel/PacketQueue.h"

#include "kernel/NetfilterSocket.h"
#include "kernel/QueueKeeper.h"

#include <arpa/inet.h>
#include <libmnl/libmnl.h>
#include <libnetfilter_queue/libnetfilter_queue.h>
#include <linux/netfilter.h>
#include <linux/netfilter/nfnetlink_queue.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include <fmt/format.h>

namespace tolva {
namespace {

constexpr int receiveBuffer = 8 << 20;
// Messages read by one system call at most.
constexpr std::size_t batchSize = 8;
constexpr std::uint8_t localIn = 1;   // NF_INET_LOCAL_IN
constexpr std::uint8_t localOut = 3;  // NF_INET_LOCAL_OUT

std::string errnoText(int error) { return std::strerror(error); }

// What onPacket needs besides the message, passed through libmnl's untyped pointer. The keeper is
// null when packets are not to be noted.
struct ParseContext {
    const PacketQueue::PacketHandler* handler;
    bool moreWaiting = false;
    QueueKeeper* keeper = nullptr;
};

// Builds a QueuedPacket from one netlink message and calls the handler. Returning MNL_CB_OK for a
// message it cannot use lets the rest of the datagram still be read.
int onPacket(const nlmsghdr* message, void* data) {
    nlattr* attributes[NFQA_MAX + 1] = {};
    if (nfq_nlmsg_parse(message, attributes) < 0 || !attributes[NFQA_PACKET_HDR]) return MNL_CB_OK;
    const auto* header = static_cast<const nfqnl_msg_packet_hdr*>(mnl_attr_get_payload(attributes[NFQA_PACKET_HDR]));
    QueuedPacket packet;
    packet.id = ntohl(header->packet_id);
    packet.hook = header->hook == localOut  ? QueuedPacket::Hook::output
                  : header->hook == localIn ? QueuedPacket::Hook::input
                                            : QueuedPacket::Hook::other;
    // Attributes the kernel leaves out keep their defaults: mark 0, and no uid or gid, which is
    // not the same as uid 0.
    if (attributes[NFQA_MARK]) packet.mark = ntohl(mnl_attr_get_u32(attributes[NFQA_MARK]));
    if (attributes[NFQA_UID]) packet.uid = ntohl(mnl_attr_get_u32(attributes[NFQA_UID]));
    if (attributes[NFQA_GID]) packet.gid = ntohl(mnl_attr_get_u32(attributes[NFQA_GID]));
    if (attributes[NFQA_PAYLOAD]) {
        // This is a view into the receive buffer, not a copy, so it must not be used after the
        // handler returns.
        packet.bytes = {static_cast<const std::uint8_t*>(mnl_attr_get_payload(attributes[NFQA_PAYLOAD])),
                        mnl_attr_get_payload_len(attributes[NFQA_PAYLOAD])};
    }
    const auto& context = *static_cast<ParseContext*>(data);
    // Noted before the handler runs, because the handler may already send the verdict.
    if (context.keeper) context.keeper->noteReceived(packet.id);
    packet.moreWaiting = context.moreWaiting;
    (*context.handler)(packet);
    return MNL_CB_OK;
}

}  // namespace

std::expected<std::unique_ptr<PacketQueue>, std::string> PacketQueue::open(const Options& options) {
    auto opened = openNetfilterSocket(0, receiveBuffer);
    if (!opened) return std::unexpected(opened.error());
    mnl_socket* socket = *opened;
    // Non-blocking, so that neither waking nor clearing the wake can stall a thread.
    const int wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd < 0) {
        // Nothing owns the socket yet, so it is closed by hand; once the queue object exists, its
        // destructor does this.
        mnl_socket_close(socket);
        return std::unexpected("cannot make an event descriptor: " + errnoText(errno));
    }
    // A whole copied packet and its message headers fit in one message's room.
    const std::size_t messageSize = std::max<std::size_t>(1 << 16, options.copyRange + 4096);
    std::unique_ptr<PacketQueue> queue(new PacketQueue(socket, wakeFd, options.number, messageSize));

    // One message per setting: the kernel refuses a message whole when it refuses one of its
    // parts, and a queue left in its default copy mode drops every packet.
    auto bound = queue->configure(
        "bind the queue", [](nlmsghdr* message) { nfq_nlmsg_cfg_put_cmd(message, AF_UNSPEC, NFQNL_CFG_CMD_BIND); });
    if (!bound) return std::unexpected(bound.error());
    auto copying = queue->configure("set the copy mode", [&options](nlmsghdr* message) {
        nfq_nlmsg_cfg_put_params(message, NFQNL_COPY_PACKET, static_cast<int>(options.copyRange));
    });
    if (!copying) return std::unexpected(copying.error());
    auto length = queue->configure("set the queue length", [&options](nlmsghdr* message) {
        nfq_nlmsg_cfg_put_qmaxlen(message, options.maxLength);
    });
    if (!length) return std::unexpected(length.error());
    auto owners = queue->configure("ask for socket owners", [](nlmsghdr* message) {
        // The mask names the bits this message changes and the flags give their values. The
        // overflow bit is not in the mask, so it is left alone here and set by its own message
        // below.
        mnl_attr_put_u32(message, NFQA_CFG_FLAGS, htonl(NFQA_CFG_F_UID_GID | NFQA_CFG_F_GSO));
        mnl_attr_put_u32(message, NFQA_CFG_MASK, htonl(NFQA_CFG_F_UID_GID | NFQA_CFG_F_GSO));
    });
    if (!owners) return std::unexpected(owners.error());
    auto overflow = queue->setFailOpen(options.failOpen, [](const QueuedPacket&) {});
    if (!overflow) return std::unexpected(overflow.error());
    // The keeper starts only after the kernel has taken every setting. keeper_ is still null
    // during the setFailOpen call above, so the keeper gets the same choice here as an argument.
    auto keeper = QueueKeeper::start(mnl_socket_get_fd(socket), options.number, options.failOpen);
    if (!keeper) return std::unexpected(keeper.error());
    queue->keeper_ = std::move(*keeper);
    return queue;
}

// Allocates one room per message of a batch, 8 times 65536 bytes with the default copy range. The
// memory is left uninitialised because the kernel writes it before it is read.
PacketQueue::PacketQueue(mnl_socket* socket, int wakeFd, std::uint16_t number, std::size_t messageSize)
    : socket_(socket),
      wakeFd_(wakeFd),
      number_(number),
      portId_(mnl_socket_get_portid(socket)),
      messageSize_(messageSize),
      messages_(std::make_unique_for_overwrite<char[]>(messageSize * batchSize)) {}

PacketQueue::~PacketQueue() {
    keeper_.reset();  // first: it shares the socket, and the queue is bound while either has it
    ::close(wakeFd_);
    mnl_socket_close(socket_);  // the kernel unbinds the queue with the socket
}

std::expected<void, std::string> PacketQueue::setFailOpen(bool failOpen, const PacketHandler& handler) {
    auto set = configure(
        "set the overflow behaviour",
        [failOpen](nlmsghdr* message) {
            // Turning the behaviour off sends a zero flag with the mask bit still set; without
            // that bit the kernel would leave the setting as it was.
            mnl_attr_put_u32(message, NFQA_CFG_FLAGS, htonl(failOpen ? NFQA_CFG_F_FAIL_OPEN : 0));
            mnl_attr_put_u32(message, NFQA_CFG_MASK, htonl(NFQA_CFG_F_FAIL_OPEN));
        },
        &handler);
    // The keeper is told only after the kernel has agreed, so a refused change leaves both as they
    // were.
    if (set && keeper_) keeper_->setReleases(failOpen);
    return set;
}

// Sends one setting, filled in by `fill`, and blocks until its answer comes. It reads the same
// socket as receive, so the two must not run at once: either could take the other's messages.
std::expected<void, std::string> PacketQueue::configure(const char* what, const std::function<void(nlmsghdr*)>& fill,
                                                        const PacketHandler* handler) {
    std::vector<char> buffer(MNL_SOCKET_BUFFER_SIZE);
    nlmsghdr* message = nfq_nlmsg_put(buffer.data(), NFQNL_MSG_CONFIG, number_);
    message->nlmsg_flags |= NLM_F_ACK;
    // Numbers start at 1 because libmnl takes 0 as "do not check". Packet messages carry 0
    // themselves, so they pass the check while this request's answer is awaited.
    const std::uint32_t sequence = sequence_++;
    message->nlmsg_seq = sequence;
    fill(message);
    if (mnl_socket_sendto(socket_, message, message->nlmsg_len) < 0) {
        return std::unexpected(fmt::format("cannot {} of queue {}: {}", what, number_, errnoText(errno)));
    }
    while (true) {
        const ssize_t got = mnl_socket_recvfrom(socket_, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::unexpected(fmt::format("cannot {} of queue {}: {}", what, number_, errnoText(errno)));
        // Packets queued meanwhile share the socket: they still need their verdicts.
        ParseContext context{handler, false, keeper_.get()};
        const int result = mnl_cb_run(buffer.data(), static_cast<std::size_t>(got), sequence, portId_,
                                      handler ? onPacket : nullptr, &context);
        if (result == MNL_CB_ERROR) {
            return std::unexpected(fmt::format("cannot {} of queue {}: {}", what, number_, errnoText(errno)));
        }
        if (result == MNL_CB_STOP) return {};
    }
}

// A timeout, a signal and a wake all return success without calling the handler when no packet is
// ready, so the caller can't tell them apart from the result.
std::expected<void, std::string> PacketQueue::receive(std::chrono::milliseconds timeout, const PacketHandler& handler) {
    std::array<pollfd, 2> ready{{{mnl_socket_get_fd(socket_), POLLIN, 0}, {wakeFd_, POLLIN, 0}}};
    const int polled = ::poll(ready.data(), ready.size(), static_cast<int>(timeout.count()));
    if (polled < 0) {
        if (errno == EINTR) return {};
        return std::unexpected("cannot wait for packets: " + errnoText(errno));
    }
    if (ready[1].revents & POLLIN) {
        // Reading sets the event counter back to 0, so several wakes end one wait. Left unread, it
        // would make each later poll return at once.
        std::uint64_t count = 0;
        [[maybe_unused]] auto drained = ::read(wakeFd_, &count, sizeof count);
    }
    if (!(ready[0].revents & POLLIN)) return {};
    std::array<iovec, batchSize> rooms{};
    std::array<mmsghdr, batchSize> headers{};
    for (std::size_t i = 0; i < batchSize; ++i) {
        // Each header points at its own slice of messages_, so one system call can fill up to 8
        // datagrams.
        rooms[i] = {messages_.get() + i * messageSize_, messageSize_};
        headers[i].msg_hdr.msg_iov = &rooms[i];
        headers[i].msg_hdr.msg_iovlen = 1;
    }
    // Take what is there without waiting again, a batch per call (so each packet's handler knows
    // whether more wait behind it); the next call polls.
    for (int round = 0; round < 8; ++round) {
        const int got = ::recvmmsg(mnl_socket_get_fd(socket_), headers.data(), batchSize, MSG_DONTWAIT, nullptr);
        if (got < 0) {
            if (errno == EAGAIN || errno == EINTR) return {};
            if (errno == ENOBUFS) {
                // The kernel reports the overflow once as an error, and the datagrams already in
                // the socket can still be read, so reading goes on. This uses up a round.
                ++lost_;
                continue;
            }
            return std::unexpected("cannot read packets: " + errnoText(errno));
        }
        // A full batch suggests that more is waiting, but the next read may still find nothing.
        const bool full = static_cast<std::size_t>(got) == batchSize;
        for (int i = 0; i < got; ++i) {
            // With 3 datagrams read, the first two are marked as having more behind them and the
            // third is not; with 8, all are marked.
            readNoting({static_cast<const std::uint8_t*>(rooms[i].iov_base), headers[i].msg_len}, i + 1 < got || full,
                       handler);
        }
        // A batch that is not full has emptied the socket, so another read is spared.
        if (!full) return {};
    }
    return {};
}

void PacketQueue::readPackets(std::span<const std::uint8_t> datagram, std::uint32_t portId, bool moreWaiting,
                              const PacketHandler& handler) {
    // No keeper is given here, so packets parsed through this static entry are not noted anywhere.
    ParseContext context{&handler, moreWaiting};
    mnl_cb_run(datagram.data(), datagram.size(), 0, portId, onPacket, &context);
}

void PacketQueue::readNoting(std::span<const std::uint8_t> datagram, bool moreWaiting, const PacketHandler& handler) {
    ParseContext context{&handler, moreWaiting, keeper_.get()};
    mnl_cb_run(datagram.data(), datagram.size(), 0, portId_, onPacket, &context);
}

// A wake sent while nobody waits is kept in the counter and ends the next wait at once.
void PacketQueue::wake() {
    const std::uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(wakeFd_, &one, sizeof one);
}

bool PacketQueue::accept(std::uint32_t id, std::uint32_t mark) { return sendVerdict(id, NF_ACCEPT, mark); }

bool PacketQueue::drop(std::uint32_t id) { return sendVerdict(id, NF_DROP, std::nullopt); }

// Builds the message in a buffer of its own and changes no member, so threads can call it side by
// side. It asks for no acknowledgement and does not wait; the result says only whether the send
// succeeded.
bool PacketQueue::sendVerdict(std::uint32_t id, int verdict, std::optional<std::uint32_t> mark) {
    // Ample room: headers, verdict and mark take 40 bytes together.
    char buffer[256];
    nlmsghdr* message = nfq_nlmsg_put(buffer, NFQNL_MSG_VERDICT, number_);
    nfq_nlmsg_verdict_put(message, static_cast<int>(id), verdict);
    // A drop carries no mark, since the packet goes no further.
    if (mark) nfq_nlmsg_verdict_put_mark(message, *mark);
    return mnl_socket_sendto(socket_, message, message->nlmsg_len) >= 0;
}

}  // namespace tolva
