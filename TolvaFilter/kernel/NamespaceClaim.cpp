/*
 * Claims the network namespace by binding one abstract Unix socket name, which the kernel grants
 * once. When the bind finds the name in use, the kernel's socket diagnostics are asked for the
 * holder's user. A holder that is root, or cannot be found, makes the claim fail; another user's
 * gives a claim without a descriptor.
 */
#include "kernel/NamespaceClaim.h"

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/sock_diag.h>
#include <linux/unix_diag.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstring>

namespace tolva {
namespace {

// The abstract address: a leading zero byte, then the name, not terminated.
std::string abstractName() { return std::string(1, '\0') + std::string(NamespaceClaim::name); }

// The user whose Unix socket in this thread's network namespace is bound to `address`, or
// nothing when the kernel does not say.
std::optional<uid_t> holderOf(const std::string& address) {
    const platform::OwnedDescriptor diag(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG));
    if (diag.get() < 0) return std::nullopt;
    struct {
        nlmsghdr header;
        unix_diag_req request;
    } message{};
    message.header.nlmsg_len = sizeof message;
    message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    message.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    message.request.sdiag_family = AF_UNIX;
    // The claim's socket is bound but never listens, so sockets of every state are asked for, not
    // just listening ones.
    message.request.udiag_states = ~0u;
    message.request.udiag_show = UDIAG_SHOW_NAME | UDIAG_SHOW_UID;
    if (::send(diag.get(), &message, sizeof message, 0) < 0) return std::nullopt;

    // The dump comes in several reads, each with several messages; the buffer is aligned because
    // they are read in place as headers.
    alignas(nlmsghdr) std::array<char, 32768> buffer;
    while (true) {
        const ssize_t got = ::recv(diag.get(), buffer.data(), buffer.size(), 0);
        if (got <= 0) return std::nullopt;
        auto remaining = static_cast<unsigned int>(got);
        for (auto* answer = reinterpret_cast<nlmsghdr*>(buffer.data()); NLMSG_OK(answer, remaining);
             answer = NLMSG_NEXT(answer, remaining)) {
            // The dump ended, or was refused, without a match: the holder may have closed its
            // socket since the bind failed.
            if (answer->nlmsg_type == NLMSG_DONE || answer->nlmsg_type == NLMSG_ERROR) return std::nullopt;
            if (answer->nlmsg_len < NLMSG_LENGTH(sizeof(unix_diag_msg))) continue;
            auto* attribute = reinterpret_cast<rtattr*>(static_cast<unix_diag_msg*>(NLMSG_DATA(answer)) + 1);
            auto length = answer->nlmsg_len - NLMSG_LENGTH(sizeof(unix_diag_msg));
            bool named = false;
            std::optional<uid_t> uid;
            // Name and user are separate attributes, so both are gathered before the socket is
            // judged, whichever comes first.
            for (; RTA_OK(attribute, length); attribute = RTA_NEXT(attribute, length)) {
                const auto* payload = static_cast<const char*>(RTA_DATA(attribute));
                if (attribute->rta_type == UNIX_DIAG_NAME) {
                    named = std::string_view(payload, RTA_PAYLOAD(attribute)) == address;
                } else if (attribute->rta_type == UNIX_DIAG_UID && RTA_PAYLOAD(attribute) >= sizeof(std::uint32_t)) {
                    std::uint32_t value = 0;
                    std::memcpy(&value, payload, sizeof value);
                    uid = value;
                }
            }
            if (named) return uid;
        }
    }
}

}  // namespace

std::expected<NamespaceClaim, std::string> NamespaceClaim::take() {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::unexpected(std::string("cannot claim the network namespace: ") + std::strerror(errno));
    const auto name = abstractName();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.data(), name.size());
    // The length is part of an abstract name: passing the whole structure would bind a name padded
    // with zero bytes, which holderOf would not match. Here the name is 19 bytes, its leading zero
    // included.
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size());
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0) return NamespaceClaim(fd, std::nullopt);
    // Kept before close, which may overwrite errno.
    const int error = errno;
    ::close(fd);
    if (error != EADDRINUSE) {
        return std::unexpected(std::string("cannot claim the network namespace: ") + std::strerror(error));
    }
    // Another filter runs as root too; a holder the kernel does not name is taken for one.
    const auto holder = holderOf(name);
    if (!holder || *holder == 0) return std::unexpected("another filter owns the rules of this network namespace");
    // For a holder such as user 1000 the claim carries no descriptor, only that user's id, which
    // squatter() returns.
    return NamespaceClaim(-1, holder);
}

}  // namespace tolva
