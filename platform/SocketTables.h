#pragma once

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

// The kernel's tables of a network namespace's sockets (/proc/net/tcp, tcp6, udp, udp6).
namespace tolva::platform {

enum class SocketTableFamily { ipv4, ipv6 };

// One socket of a table ("sl local_address rem_address st tx:rx tr:when retrnsmt uid timeout
// inode …"). An IPv4 table's addresses are given in their IPv4-mapped IPv6 form, so that entries
// of both tables compare alike.
struct SocketTableEntry {
    using Address = std::array<std::uint8_t, 16>;

    Address localAddress{};
    std::uint16_t localPort = 0;
    Address remoteAddress{};
    std::uint16_t remotePort = 0;
    std::uint8_t state = 0;  // TCP's states as in <netinet/tcp.h>; 7 (close) for an idle datagram socket
    uid_t uid = 0;
    std::uint64_t inode = 0;
};

// The entries of `table` in table order; lines that do not parse are skipped.
std::vector<SocketTableEntry> socketTableEntries(std::string_view table, SocketTableFamily family);

// `text` ("10.0.0.1", "fd00::1") in the form `SocketTableEntry` gives addresses; nothing when
// it is no address.
std::optional<SocketTableEntry::Address> socketTableAddress(std::string_view text);

// Whether a program still has the socket of a connection it began: among the sockets it holds
// (the links of /proc/<pid>/fd) in its own network namespace's tables (/proc/<pid>/net/…), one
// that connects or is connected to the far end. A program whose connect timed out, or that gave
// up on it, has closed that socket though it runs on.
class OpenSockets {
public:
    enum class Kind { stream, datagram };

    virtual ~OpenSockets() = default;

    // Nothing when it cannot tell: the process's descriptors or tables cannot be read, or
    // `remoteIP` is no address. A datagram socket that names no far end may send anywhere, so it
    // counts as the flow's.
    virtual std::optional<bool> holdsSocketTo(std::int32_t pid, Kind kind, std::string_view remoteIP,
                                              std::uint16_t remotePort) const = 0;

    // The tables of the machine this process runs on.
    static const OpenSockets& system();
};

// Reads "<root>/<pid>/fd" and "<root>/<pid>/net/{tcp,tcp6,udp,udp6}"; another root serves tests
// with a prepared tree.
class ProcOpenSockets final : public OpenSockets {
public:
    explicit ProcOpenSockets(std::filesystem::path root = "/proc");

    // OpenSockets
    std::optional<bool> holdsSocketTo(std::int32_t pid, Kind kind, std::string_view remoteIP,
                                      std::uint16_t remotePort) const override;

private:
    std::filesystem::path root_;
};

}  // namespace tolva::platform
