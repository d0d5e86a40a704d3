#include "kernel/ConnectionMarks.h"

#include <arpa/inet.h>
#include <libmnl/libmnl.h>
#include <libnetfilter_conntrack/libnetfilter_conntrack.h>
#include <linux/netfilter/nfnetlink.h>
#include <linux/netfilter/nfnetlink_conntrack.h>

#include <array>
#include <cerrno>

#include "kernel/ConntrackTuple.h"
#include "kernel/NetfilterSocket.h"

namespace tolva {

std::expected<std::unique_ptr<ConnectionMarks>, std::string> ConnectionMarks::open() {
    auto socket = openNetfilterSocket(0, 0);
    if (!socket) return std::unexpected(socket.error());
    return std::unique_ptr<ConnectionMarks>(new ConnectionMarks(*socket));
}

ConnectionMarks::~ConnectionMarks() { mnl_socket_close(socket_); }

bool ConnectionMarks::clear(const PacketTuple& original, std::uint32_t bits) {
    std::array<char, 8192> buffer{};  // the request, then the answer (an error quotes the request)
    nlmsghdr* message = mnl_nlmsg_put_header(buffer.data());
    message->nlmsg_type = (NFNL_SUBSYS_CTNETLINK << 8) | IPCTNL_MSG_CT_NEW;
    // Without NLM_F_CREATE: an update of the entry, never a new one.
    message->nlmsg_flags = NLM_F_REQUEST | NLM_F_ACK;
    const std::uint32_t sequence = sequence_++;
    message->nlmsg_seq = sequence;
    auto* header = static_cast<nfgenmsg*>(mnl_nlmsg_put_extra_header(message, sizeof(nfgenmsg)));
    header->nfgen_family = original.family == PacketTuple::Family::ipv4 ? AF_INET : AF_INET6;
    header->version = NFNETLINK_V0;
    header->res_id = 0;
    nf_conntrack* ct = nfct_new();
    if (!ct) return false;
    setOriginalTuple(ct, original);
    nfct_set_attr_u32(ct, ATTR_MARK, 0);
    nfct_nlmsg_build(message, ct);
    nfct_destroy(ct);
    // The new mark is the old one with the masked bits replaced by the mark's (none set).
    mnl_attr_put_u32(message, CTA_MARK_MASK, htonl(bits));
    if (mnl_socket_sendto(socket_, message, message->nlmsg_len) < 0) return false;
    // The kernel answers before the send returns, so this read does not wait.
    const auto portId = mnl_socket_get_portid(socket_);
    while (true) {
        const ssize_t got = mnl_socket_recvfrom(socket_, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        const int result = mnl_cb_run(buffer.data(), static_cast<std::size_t>(got), sequence, portId, nullptr, nullptr);
        if (result != MNL_CB_OK) return result == MNL_CB_STOP;
    }
}

}  // namespace tolva
