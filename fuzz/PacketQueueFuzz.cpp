#include <arpa/inet.h>
#include <linux/netfilter/nfnetlink.h>
#include <linux/netfilter/nfnetlink_queue.h>
#include <linux/netlink.h>
#include <sys/socket.h>

#include <cstring>
#include <memory>
#include <vector>

#include "FuzzTarget.h"
#include "kernel/PacketQueue.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t portId = 4321;

// Each piece of the input (after its 16-bit big-endian length) becomes the attributes of one
// packet message, behind the netlink and netfilter headers the kernel puts before them: only the
// kernel (or root) can send to the queue's socket, and it frames its messages soundly, so what is
// fuzzed is the reading of the attributes inside them.
Bytes datagramOf(std::span<const std::uint8_t> input) {
    Bytes datagram;
    for (std::size_t at = 0; at + 2 <= input.size();) {
        const std::size_t length = std::size_t{input[at]} << 8 | input[at + 1];
        const auto attributes = input.subspan(at + 2, std::min(length, input.size() - at - 2));
        at += 2 + attributes.size();
        nlmsghdr header{};
        header.nlmsg_len = static_cast<std::uint32_t>(NLMSG_LENGTH(sizeof(nfgenmsg) + attributes.size()));
        header.nlmsg_type = NFNL_SUBSYS_QUEUE << 8 | NFQNL_MSG_PACKET;
        header.nlmsg_pid = portId;
        const nfgenmsg family{AF_INET, NFNETLINK_V0, htons(0)};
        const std::size_t start = datagram.size();
        datagram.resize(start + NLMSG_ALIGN(header.nlmsg_len));
        std::memcpy(datagram.data() + start, &header, sizeof header);
        std::memcpy(datagram.data() + start + NLMSG_HDRLEN, &family, sizeof family);
        if (!attributes.empty())
            std::memcpy(datagram.data() + start + NLMSG_LENGTH(sizeof family), attributes.data(), attributes.size());
    }
    return datagram;
}

}  // namespace

// What the kernel's packet queue sends the filter: each packet it reads must lie in the datagram.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tolva;
    const Bytes framed = datagramOf(fuzz::bytes(data, size));
    // Exactly as long as the datagram, so a read past it is seen; aligned, as the kernel's buffer is.
    const std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[framed.size()]);
    if (!framed.empty()) std::memcpy(copy.get(), framed.data(), framed.size());
    const std::span<const std::uint8_t> datagram(copy.get(), framed.size());
    PacketQueue::readPackets(datagram, portId, false, [&](const QueuedPacket& packet) {
        fuzz::require(
            packet.bytes.empty() || (packet.bytes.data() >= datagram.data() &&
                                     packet.bytes.data() + packet.bytes.size() <= datagram.data() + datagram.size()),
            "a packet's bytes lie in the datagram");
    });
    return 0;
}
