/*
 * Finds which socket sent a ping by scanning the text of the kernel's ICMP socket list. lookUp
 * picks the list for the packet's family and reads it afresh on each call; find walks its rows,
 * with localEnd decoding the address and port and hexWord the digits beneath them. A row that
 * cannot be decoded is passed over rather than ending the search, and the first matching row with
 * a usable inode is the answer.
 */
#include "kernel/PingSockets.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "KernelFiles.h"

namespace tolva {
namespace {

std::optional<std::uint32_t> hexWord(std::string_view text) {
    // Eight digits fill 32 bits, so the shifts below lose nothing.
    if (text.empty() || text.size() > 8) return std::nullopt;
    std::uint32_t value = 0;
    for (const char digit : text) {
        const int nibble = digit >= '0' && digit <= '9'   ? digit - '0'
                           : digit >= 'A' && digit <= 'F' ? digit - 'A' + 10
                           : digit >= 'a' && digit <= 'f' ? digit - 'a' + 10
                                                          : -1;
        if (nibble < 0) return std::nullopt;
        value = value << 4 | static_cast<std::uint32_t>(nibble);
    }
    return value;
}

// "ADDRESS:PORT" as the list writes a local end: the address as the words of its bytes in the
// machine's order, each in eight hexadecimal digits, and the port in four.
struct LocalEnd {
    std::array<std::uint8_t, 16> address{};
    std::uint16_t port = 0;
};

std::optional<LocalEnd> localEnd(std::string_view text, std::size_t addressBytes) {
    const auto colon = text.find(':');
    // Four address bytes take 8 digits and sixteen take 32, so a missing colon or the other
    // family's width fails here.
    if (colon != addressBytes * 2) return std::nullopt;
    LocalEnd end;
    for (std::size_t word = 0; word < addressBytes / 4; ++word) {
        const auto value = hexWord(text.substr(word * 8, 8));
        if (!value) return std::nullopt;
        // Copying the word in memory undoes the way it was printed: on a little-endian machine
        // 0100007F becomes the bytes 7F 00 00 01, the network order the tuple holds.
        std::memcpy(end.address.data() + word * 4, &*value, 4);
    }
    const auto port = hexWord(text.substr(colon + 1));
    // hexWord admits up to eight digits, so the range is checked before narrowing.
    if (!port || *port > 0xFFFF) return std::nullopt;
    end.port = static_cast<std::uint16_t>(*port);
    return end;
}

}  // namespace

std::optional<PingSocket> PingSocket::find(std::string_view table, const PacketTuple& tuple) {
    const std::size_t addressBytes = tuple.family == PacketTuple::Family::ipv4 ? 4 : 16;
    constexpr std::size_t localField = 1, uidField = 7, inodeField = 9;
    std::size_t start = table.find('\n');  // past the heading
    while (start != std::string_view::npos && start < table.size()) {
        const auto stop = table.find('\n', start + 1);
        const auto line =
            table.substr(start + 1, stop == std::string_view::npos ? std::string_view::npos : stop - start - 1);
        // Moved on before the checks, so that each continue below goes to the next row; npos after
        // the last one ends the loop.
        start = stop;
        const auto fields = platform::kernelFileFields(line);
        if (fields.size() <= inodeField) continue;
        const auto local = localEnd(fields[localField], addressBytes);
        if (!local || local->port != tuple.sourcePort) continue;
        // Bound to the echo's source, or to no address at all.
        const bool anyAddress = std::all_of(local->address.begin(), local->address.begin() + addressBytes,
                                            [](std::uint8_t byte) { return byte == 0; });
        if (!anyAddress &&
            !std::equal(local->address.begin(), local->address.begin() + addressBytes, tuple.source.begin())) {
            continue;
        }
        const auto uid = platform::parseDecimal<std::uint32_t>(fields[uidField]);
        const auto inode = platform::parseDecimal<std::uint64_t>(fields[inodeField]);
        // An inode of 0 names no socket, so the scan goes on.
        if (uid && inode && *inode != 0) return PingSocket{*inode, *uid};
    }
    return std::nullopt;
}

std::optional<PingSocket> PingSocket::lookUp(const std::filesystem::path& procRoot, const PacketTuple& tuple) {
    const auto table = platform::readKernelFile(procRoot / "thread-self/net" /
                                                (tuple.family == PacketTuple::Family::ipv4 ? "icmp" : "icmp6"));
    return table ? find(*table, tuple) : std::nullopt;
}

}  // namespace tolva
