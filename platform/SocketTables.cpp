/*
 * Tells whether a process still holds a socket to a far end by matching inodes from two sources:
 * the socket links among its descriptors and the lines of its network namespace's tables. A
 * table's text is cut into lines and each line into columns, and a line with one bad field among
 * those used is dropped whole. Addresses from the tables and from the caller take the same
 * sixteen-byte form before they are compared. No result is kept between calls, so each question
 * reads the files afresh.
 */
#include "SocketTables.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <string>
#include <system_error>
#include <unordered_set>

#include "KernelFiles.h"

namespace tolva::platform {
namespace {

// Columns of a socket table line.
constexpr std::size_t localColumn = 1;
constexpr std::size_t remoteColumn = 2;
constexpr std::size_t stateColumn = 3;
// The queue pair "tx:rx" and the timer pair "tr:when" count as one column each, which puts the uid
// at 7.
constexpr std::size_t uidColumn = 7;
constexpr std::size_t inodeColumn = 9;

// The first twelve bytes of "::ffff:a.b.c.d"; the last four are zero until an IPv4 address is
// written over them.
constexpr SocketTableEntry::Address mappedPrefix{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};

// Succeeds only when digits fill the whole text and the number fits the type: "1F90" in base 16
// gives 8080, while "12x", an empty text or "1FFFF" for a 16-bit port gives nothing.
template <class Number>
std::optional<Number> parseNumber(std::string_view text, int base) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// The kernel prints an address as 32-bit words of its network-order bytes read in the machine's
// own order, so copying each word back in the machine's order restores the bytes.
std::optional<SocketTableEntry::Address> parseAddress(std::string_view hex, SocketTableFamily family) {
    const std::size_t size = family == SocketTableFamily::ipv4 ? 4 : 16;
    if (hex.size() != size * 2) return std::nullopt;
    SocketTableEntry::Address address = family == SocketTableFamily::ipv4 ? mappedPrefix : SocketTableEntry::Address{};
    // An IPv4 address fills bytes 12 to 15, behind the mapped prefix; an IPv6 address starts at
    // byte 0.
    std::uint8_t* bytes = address.data() + (16 - size);
    for (std::size_t word = 0; word < size / 4; ++word) {
        const auto value = parseNumber<std::uint32_t>(hex.substr(word * 8, 8), 16);
        if (!value) return std::nullopt;
        // On a little-endian machine "0100007F" becomes 0x0100007F, which lies in memory as 7F 00
        // 00 01: 127.0.0.1.
        std::memcpy(bytes + word * 4, &*value, 4);
    }
    return address;
}

// "ADDRESS:PORT", the port in hexadecimal.
bool parseEnd(std::string_view text, SocketTableFamily family, SocketTableEntry::Address& address,
              std::uint16_t& port) {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) return false;
    const auto parsedAddress = parseAddress(text.substr(0, colon), family);
    const auto parsedPort = parseNumber<std::uint16_t>(text.substr(colon + 1), 16);
    // The outputs are set only when both halves parse, so a failure leaves them as they were.
    if (!parsedAddress || !parsedPort) return false;
    address = *parsedAddress;
    port = *parsedPort;
    return true;
}

std::optional<SocketTableEntry> parseLine(std::string_view line, SocketTableFamily family) {
    const auto columns = kernelFileFields(line);
    if (columns.size() <= inodeColumn) return std::nullopt;
    SocketTableEntry entry;
    // This also drops the table's heading, whose "local_address" holds no colon.
    if (!parseEnd(columns[localColumn], family, entry.localAddress, entry.localPort) ||
        !parseEnd(columns[remoteColumn], family, entry.remoteAddress, entry.remotePort)) {
        return std::nullopt;
    }
    const auto state = parseNumber<std::uint8_t>(columns[stateColumn], 16);
    const auto uid = parseNumber<uid_t>(columns[uidColumn], 10);
    const auto inode = parseNumber<std::uint64_t>(columns[inodeColumn], 10);
    if (!state || !uid || !inode) return std::nullopt;
    entry.state = *state;
    entry.uid = *uid;
    entry.inode = *inode;
    return entry;
}

// The socket inodes among the descriptors of `processFolder`; nothing when they cannot be read.
std::optional<std::unordered_set<std::uint64_t>> socketInodes(const std::filesystem::path& processFolder) {
    constexpr std::string_view prefix = "socket:[";
    std::error_code error;
    std::filesystem::directory_iterator descriptors(processFolder / "fd", error);
    if (error) return std::nullopt;
    std::unordered_set<std::uint64_t> inodes;
    for (const auto& descriptor : descriptors) {
        // A descriptor closed meanwhile is simply not there.
        const auto target = std::filesystem::read_symlink(descriptor.path(), error).native();
        if (error || !target.starts_with(prefix) || !target.ends_with(']')) continue;
        // "socket:[12345]" has 14 characters; less the prefix of 8 and the closing bracket, 5
        // remain: "12345".
        const std::string_view number =
            std::string_view(target).substr(prefix.size(), target.size() - prefix.size() - 1);
        if (const auto inode = parseNumber<std::uint64_t>(number, 10)) inodes.insert(*inode);
    }
    return inodes;
}

}  // namespace

std::vector<SocketTableEntry> socketTableEntries(std::string_view table, SocketTableFamily family) {
    std::vector<SocketTableEntry> entries;
    std::size_t start = 0;
    while (start < table.size()) {
        // Without a final newline, find gives npos and the minimum ends the last line at the
        // table's end.
        const std::size_t end = std::min(table.find('\n', start), table.size());
        if (auto entry = parseLine(table.substr(start, end - start), family)) entries.push_back(*entry);
        start = end + 1;
    }
    return entries;
}

std::optional<SocketTableEntry::Address> socketTableAddress(std::string_view text) {
    const std::string copy(text);
    SocketTableEntry::Address address = mappedPrefix;
    if (::inet_pton(AF_INET, copy.c_str(), address.data() + 12) == 1) return address;
    if (::inet_pton(AF_INET6, copy.c_str(), address.data()) == 1) return address;
    return std::nullopt;
}

const OpenSockets& OpenSockets::system() {
    static const ProcOpenSockets sockets;
    return sockets;
}

ProcOpenSockets::ProcOpenSockets(std::filesystem::path root) : root_(std::move(root)) {}

std::optional<bool> ProcOpenSockets::holdsSocketTo(std::int32_t pid, Kind kind, std::string_view remoteIP,
                                                   std::uint16_t remotePort) const {
    const auto remote = socketTableAddress(remoteIP);
    if (pid <= 0 || !remote) return std::nullopt;
    const auto folder = root_ / std::to_string(pid);
    const auto inodes = socketInodes(folder);
    if (!inodes) return std::nullopt;
    const bool stream = kind == Kind::stream;
    const std::pair<const char*, SocketTableFamily> tables[] = {
        {stream ? "tcp" : "udp", SocketTableFamily::ipv4},
        {stream ? "tcp6" : "udp6", SocketTableFamily::ipv6},
    };
    // Both tables are searched even for an IPv4 far end, because an IPv6 socket connected to one
    // is listed in the IPv6 table under its mapped address.
    for (const auto& [name, family] : tables) {
        const auto table = readKernelFile(folder / "net" / name);
        if (!table) {
            // A system without IPv6 has no such table.
            if (family == SocketTableFamily::ipv6 && table.error() == ENOENT) continue;
            // An unread table might list the socket, so the answer is unknown rather than false.
            return std::nullopt;
        }
        for (const auto& entry : socketTableEntries(*table, family)) {
            if (!inodes->contains(entry.inode)) continue;
            // The state column is not consulted, so a stream socket that is still connecting
            // counts as well.
            const bool toRemote = entry.remoteAddress == *remote && entry.remotePort == remotePort;
            if (toRemote || (!stream && entry.remotePort == 0)) return true;
        }
    }
    return false;
}

}  // namespace tolva::platform
