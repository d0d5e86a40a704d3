#include "LoopbackListeners.h"

#include <cerrno>

#include "KernelFiles.h"

namespace tolva::platform {
namespace {

constexpr std::uint8_t listenState = 0x0A;

// The local addresses whose listeners a connection to 127.0.0.1 reaches: any IPv4 address, any
// IPv6 address, and 127.0.0.1 itself (in its mapped form, as both tables give it).
bool reachesIPv4Loopback(const SocketTableEntry::Address& address) {
    constexpr SocketTableEntry::Address anyIPv6{};
    constexpr SocketTableEntry::Address anyIPv4{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 0, 0, 0, 0};
    constexpr SocketTableEntry::Address loopback{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 127, 0, 0, 1};
    return address == anyIPv6 || address == anyIPv4 || address == loopback;
}

}  // namespace

std::vector<uid_t> loopbackListenersIn(std::string_view table, SocketTableFamily family, std::uint16_t port) {
    std::vector<uid_t> owners;
    for (const auto& entry : socketTableEntries(table, family)) {
        if (entry.state == listenState && entry.localPort == port && reachesIPv4Loopback(entry.localAddress))
            owners.push_back(entry.uid);
    }
    return owners;
}

ProcLoopbackListeners::ProcLoopbackListeners(std::filesystem::path procNet) : procNet_(std::move(procNet)) {}

std::expected<std::vector<uid_t>, int> ProcLoopbackListeners::owners(std::uint16_t port) const {
    const auto ipv4 = readKernelFile(procNet_ / "tcp");
    if (!ipv4) return std::unexpected(ipv4.error());
    std::vector<uid_t> owners = loopbackListenersIn(*ipv4, SocketTableFamily::ipv4, port);
    const auto ipv6 = readKernelFile(procNet_ / "tcp6");
    if (!ipv6) {
        // Only an absent table means no IPv6. Any other failure discards the IPv4 owners already
        // found, so the caller never takes half a list for the whole.
        if (ipv6.error() == ENOENT) return owners;
        return std::unexpected(ipv6.error());
    }
    const auto more = loopbackListenersIn(*ipv6, SocketTableFamily::ipv6, port);
    // Nothing is deduplicated: a user who listens in both tables appears twice.
    owners.insert(owners.end(), more.begin(), more.end());
    return owners;
}

}  // namespace tolva::platform
