#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <string>

#include "kernel/PacketTuple.h"

struct mnl_socket;

namespace tolva {

// Changes the marks of connections in the kernel's connection table by message, so the change
// (and the table's event about it) happens outside the path of any packet. One thread at a time.
class ConnectionMarks {
public:
    static std::expected<std::unique_ptr<ConnectionMarks>, std::string> open();
    ~ConnectionMarks();

    ConnectionMarks(const ConnectionMarks&) = delete;
    ConnectionMarks& operator=(const ConnectionMarks&) = delete;

    // Clears `bits` in the mark of the connection whose original direction is `original`, and
    // keeps its other bits. False when the kernel did not (no such connection).
    bool clear(const PacketTuple& original, std::uint32_t bits);

private:
    explicit ConnectionMarks(mnl_socket* socket) : socket_(socket) {}

    mnl_socket* socket_;
    std::uint32_t sequence_ = 1;
};

}  // namespace tolva
