#pragma once

#include <sys/types.h>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string_view>
#include <vector>

#include "SocketTables.h"

namespace tolva::platform {

// Who listens on a TCP port of the IPv4 loopback address: the user ids of the sockets that a
// connection to 127.0.0.1 and that port can reach. Anyone on the machine may open such a port
// first, so a client that sends private text to a local server asks this before it sends.
class LoopbackListeners {
public:
    virtual ~LoopbackListeners() = default;

    // The owners of the listening sockets bound to 127.0.0.1, to any IPv4 address, to any IPv6
    // address or to ::ffff:127.0.0.1 on `port`; empty when nothing listens; the errno when the
    // kernel's socket tables cannot be read.
    virtual std::expected<std::vector<uid_t>, int> owners(std::uint16_t port) const = 0;
};

// Reads the kernel's socket tables of the caller's network namespace (/proc/net/tcp and
// /proc/net/tcp6). A system without IPv6 has no tcp6 table, which is no error.
class ProcLoopbackListeners final : public LoopbackListeners {
public:
    explicit ProcLoopbackListeners(std::filesystem::path procNet = "/proc/net");

    // LoopbackListeners
    std::expected<std::vector<uid_t>, int> owners(std::uint16_t port) const override;

private:
    std::filesystem::path procNet_;
};

// The owners of the listening sockets in one socket table ("sl local_address rem_address st …
// uid …") that reach 127.0.0.1:`port`, in table order. Lines that do not parse are skipped.
std::vector<uid_t> loopbackListenersIn(std::string_view table, SocketTableFamily family, std::uint16_t port);

}  // namespace tolva::platform
