/*
 * Binds a netlink socket to one group of the kernel's packet log and hands the payload of each
 * logged copy to a handler. Opening sends three settings in turn, and each waits for the kernel's
 * answer before the next goes out. After that, draining reads the socket without blocking until it
 * is empty, under a lock that keeps the copies in order across threads.
 */
#include "kernel/PacketLog.h"

#include "kernel/NetfilterSocket.h"

#include <arpa/inet.h>
#include <libmnl/libmnl.h>
#include <linux/netfilter/nfnetlink.h>
#include <linux/netfilter/nfnetlink_log.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include <fmt/format.h>

namespace tolva {
namespace {

std::string errnoText(int error) { return std::strerror(error); }

// Starts a log message in `buffer`; attributes put later are appended and lengthen it. The
// subsystem goes in the high byte of the type and the message kind in the low byte, and the group
// travels in res_id in network byte order.
nlmsghdr* putHeader(char* buffer, std::uint8_t type, std::uint16_t group, std::uint8_t family) {
    nlmsghdr* message = mnl_nlmsg_put_header(buffer);
    message->nlmsg_type = (NFNL_SUBSYS_ULOG << 8) | type;
    message->nlmsg_flags = NLM_F_REQUEST;
    auto* header = static_cast<nfgenmsg*>(mnl_nlmsg_put_extra_header(message, sizeof(nfgenmsg)));
    header->nfgen_family = family;
    header->version = NFNETLINK_V0;
    header->res_id = htons(group);
    return message;
}

// Carries the handler through the single untyped pointer that libmnl passes to its callback.
struct CopyContext {
    const PacketLog::CopyHandler* handler;
};

// Runs once for each message in a datagram. A message of another kind, or one without a payload,
// is passed over, and returning MNL_CB_OK lets the parsing go on to the next. The handler gets a
// view into the receive buffer, which the next read overwrites, so it must copy what it wants to
// keep.
int onCopy(const nlmsghdr* message, void* data) {
    if ((message->nlmsg_type & 0xFF) != NFULNL_MSG_PACKET) return MNL_CB_OK;
    const nlattr* payload = nullptr;
    mnl_attr_parse(
        message, sizeof(nfgenmsg),
        [](const nlattr* attribute, void* found) {
            if (mnl_attr_get_type(attribute) == NFULA_PAYLOAD) *static_cast<const nlattr**>(found) = attribute;
            return MNL_CB_OK;
        },
        &payload);
    if (payload) {
        (*static_cast<CopyContext*>(data)->handler)(
            {static_cast<const std::uint8_t*>(mnl_attr_get_payload(payload)), mnl_attr_get_payload_len(payload)});
    }
    return MNL_CB_OK;
}

}  // namespace

std::expected<std::unique_ptr<PacketLog>, std::string> PacketLog::open(const Options& options) {
    auto socket = openNetfilterSocket(0, options.receiveBuffer);
    if (!socket) return std::unexpected(socket.error());
    // From here the object owns the socket, so each early return below closes it.
    std::unique_ptr<PacketLog> log(new PacketLog(*socket, options.group));

    // Each setting alone and acknowledged, so a refused one is an error here.
    const nfulnl_msg_config_cmd bind{NFULNL_CFG_CMD_BIND};
    if (auto bound = log->configure("bind the log group", NFULA_CFG_CMD, &bind, sizeof bind); !bound) {
        return std::unexpected(bound.error());
    }
    const nfulnl_msg_config_mode mode{htonl(options.copyRange), NFULNL_COPY_PACKET, 0};
    if (auto copying = log->configure("set the copy mode", NFULA_CFG_MODE, &mode, sizeof mode); !copying) {
        return std::unexpected(copying.error());
    }
    // Without this the kernel gathers copies and sends them late, after the packets they copy.
    const std::uint32_t one = htonl(1);
    if (auto threshold = log->configure("send each copy at once", NFULA_CFG_QTHRESH, &one, sizeof one); !threshold) {
        return std::unexpected(threshold.error());
    }
    return log;
}

PacketLog::PacketLog(mnl_socket* socket, std::uint16_t group)
    : socket_(socket), group_(group), portId_(mnl_socket_get_portid(socket)) {}

PacketLog::~PacketLog() { mnl_socket_close(socket_); }  // the kernel unbinds the group with it

int PacketLog::fd() const { return mnl_socket_get_fd(socket_); }

// Sends one setting and blocks until the kernel answers it. `what` is only the wording of the
// error text.
std::expected<void, std::string> PacketLog::configure(const char* what, std::uint16_t type, const void* payload,
                                                      std::size_t length) {
    std::vector<char> buffer(MNL_SOCKET_BUFFER_SIZE);
    nlmsghdr* message = putHeader(buffer.data(), NFULNL_MSG_CONFIG, group_, AF_UNSPEC);
    // Without this flag the kernel answers only failures, and the loop below would wait for ever
    // after a success.
    message->nlmsg_flags |= NLM_F_ACK;
    const std::uint32_t sequence = sequence_++;
    message->nlmsg_seq = sequence;
    mnl_attr_put(message, type, length, payload);
    if (mnl_socket_sendto(socket_, message, message->nlmsg_len) < 0) {
        return std::unexpected(fmt::format("cannot {} {}: {}", what, group_, errnoText(errno)));
    }
    while (true) {
        const ssize_t got = mnl_socket_recvfrom(socket_, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::unexpected(fmt::format("cannot {} {}: {}", what, group_, errnoText(errno)));
        // The acknowledgement gives MNL_CB_STOP, and a refusal gives MNL_CB_ERROR with the
        // kernel's reason in errno. Anything else read here has no callback, so the loop reads on.
        const int result =
            mnl_cb_run(buffer.data(), static_cast<std::size_t>(got), sequence, portId_, nullptr, nullptr);
        if (result == MNL_CB_ERROR) {
            return std::unexpected(fmt::format("cannot {} {}: {}", what, group_, errnoText(errno)));
        }
        if (result == MNL_CB_STOP) return {};
    }
}

std::uint64_t PacketLog::drain(const CopyHandler& handler) {
    // The handler runs with this lock held, so it must not call drain on the same log.
    std::lock_guard lock(draining_);
    static thread_local std::vector<char> buffer(1 << 17);
    CopyContext context{&handler};
    std::uint64_t lost = 0;
    while (true) {
        const ssize_t got = ::recv(fd(), buffer.data(), buffer.size(), MSG_DONTWAIT);
        if (got < 0) {
            if (errno == EINTR) continue;
            if (errno == ENOBUFS) {
                ++lost;
                continue;
            }
            break;  // EAGAIN: nothing more waits
        }
        // Sequence 0 turns off libmnl's sequence check, since copies are not answers to a request.
        mnl_cb_run(buffer.data(), static_cast<std::size_t>(got), 0, portId_, onCopy, &context);
    }
    lost_ += lost;
    return lost;
}

}  // namespace tolva
