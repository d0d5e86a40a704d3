/*
 * Turns a flow as its packets show it into the key of this machine's socket, and reads the
 * namespace cookie that is part of that key.
 */
#include "kernel/SocketKey.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tolva {

SocketKey socketKey(const PacketTuple& tuple, bool outbound, std::uint64_t netns) {
    // Zeroed so that the unused bytes have a fixed value, as BPF maps match keys by their raw
    // bytes.
    SocketKey key{};
    key.netns = netns;
    key.family = static_cast<std::uint8_t>(tuple.family);
    // For a flow opened from outside, the destination is the local end: one from port 50000 to 443
    // gives localPort 443 and remotePort 50000.
    const auto& local = outbound ? tuple.source : tuple.destination;
    const auto& remote = outbound ? tuple.destination : tuple.source;
    std::memcpy(key.local, local.data(), sizeof key.local);
    std::memcpy(key.remote, remote.data(), sizeof key.remote);
    key.localPort = outbound ? tuple.sourcePort : tuple.destinationPort;
    key.remotePort = outbound ? tuple.destinationPort : tuple.sourcePort;
    return key;
}

std::expected<std::uint64_t, std::string> namespaceCookie(int socket) {
    std::uint64_t cookie = 0;
    socklen_t length = sizeof cookie;
    if (::getsockopt(socket, SOL_SOCKET, SO_NETNS_COOKIE, &cookie, &length) != 0) {
        return std::unexpected(std::string("cannot read the network namespace's cookie: ") + std::strerror(errno));
    }
    return cookie;
}

std::expected<std::uint64_t, std::string> namespaceCookie() {
    // A new socket belongs to the calling thread's network namespace, so a short-lived one is
    // enough to ask.
    const int probe = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (probe < 0) return std::unexpected(std::string("cannot open a socket: ") + std::strerror(errno));
    auto cookie = namespaceCookie(probe);
    ::close(probe);
    return cookie;
}

}  // namespace tolva
