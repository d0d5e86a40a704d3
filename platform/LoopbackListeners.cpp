#include "LoopbackListeners.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>

#include "KernelFiles.h"

namespace tolva::platform {
namespace {

constexpr std::string_view listenState = "0A";
// Columns of a socket table line: "sl local_address rem_address st tx:rx tr:when retrnsmt uid".
constexpr std::size_t localAddressColumn = 1;
constexpr std::size_t stateColumn = 3;
constexpr std::size_t uidColumn = 7;

template <class Number>
std::optional<Number> parseNumber(std::string_view text, int base) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// The kernel prints an address as 32-bit words of its network-order bytes read in the machine's
// own order, so copying each word back in the machine's order restores the bytes.
template <std::size_t Size>
std::optional<std::array<std::uint8_t, Size>> parseAddress(std::string_view hex) {
    if (hex.size() != Size * 2) return std::nullopt;
    std::array<std::uint8_t, Size> bytes{};
    for (std::size_t word = 0; word < Size / 4; ++word) {
        const auto value = parseNumber<std::uint32_t>(hex.substr(word * 8, 8), 16);
        if (!value) return std::nullopt;
        std::memcpy(bytes.data() + word * 4, &*value, 4);
    }
    return bytes;
}

bool reachesIPv4Loopback(std::string_view hex) {
    const auto address = parseAddress<4>(hex);
    if (!address) return false;
    constexpr std::array<std::uint8_t, 4> any{}, loopback{127, 0, 0, 1};
    return *address == any || *address == loopback;
}

bool reachesIPv4LoopbackFromIPv6(std::string_view hex) {
    const auto address = parseAddress<16>(hex);
    if (!address) return false;
    constexpr std::array<std::uint8_t, 16> any{};
    constexpr std::array<std::uint8_t, 16> mapped{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 127, 0, 0, 1};
    return *address == any || *address == mapped;
}

}  // namespace

std::vector<uid_t> loopbackListenersIn(std::string_view table, SocketTableFamily family, std::uint16_t port) {
    std::vector<uid_t> owners;
    std::size_t start = 0;
    while (start < table.size()) {
        const std::size_t end = std::min(table.find('\n', start), table.size());
        const auto columns = kernelFileFields(table.substr(start, end - start));
        start = end + 1;
        if (columns.size() <= uidColumn || columns[stateColumn] != listenState) continue;
        const std::string_view local = columns[localAddressColumn];
        const std::size_t colon = local.find(':');
        if (colon == std::string_view::npos) continue;
        const auto localPort = parseNumber<std::uint16_t>(local.substr(colon + 1), 16);
        const auto uid = parseNumber<uid_t>(columns[uidColumn], 10);
        if (!localPort || *localPort != port || !uid) continue;
        const std::string_view address = local.substr(0, colon);
        const bool reaches =
            family == SocketTableFamily::ipv4 ? reachesIPv4Loopback(address) : reachesIPv4LoopbackFromIPv6(address);
        if (reaches) owners.push_back(*uid);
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
        if (ipv6.error() == ENOENT) return owners;
        return std::unexpected(ipv6.error());
    }
    const auto more = loopbackListenersIn(*ipv6, SocketTableFamily::ipv6, port);
    owners.insert(owners.end(), more.begin(), more.end());
    return owners;
}

}  // namespace tolva::platform
