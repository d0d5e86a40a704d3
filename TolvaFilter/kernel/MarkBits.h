#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace tolva {

// The packet-mark bits the filter's verdicts carry: "decided" on every packet the daemon
// answered, "deny" on those the kernel must refuse, and "peek" on the first packet of a
// connection whose outbound bytes the filter reads (the kernel keeps it in the connection's mark
// while the filter reads). They sit under a mask that the user can move away from bits that VPNs
// and container runtimes use; the rest of a packet's mark is kept.
class MarkBits {
public:
    // Bits 20 to 22: clear of the low bits that VPN tools and container networks take.
    static constexpr std::uint32_t defaultMask = 0x0070'0000;

    // The mask's lowest set bits: deny, decided, then peek. An error when it has fewer than two;
    // with two, no connection is peeked (peek() is 0).
    static std::expected<MarkBits, std::string> fromMask(std::uint32_t mask);
    // A mask written as a number ("0x300000" or decimal).
    static std::expected<MarkBits, std::string> parse(std::string_view text);

    std::uint32_t deny() const { return deny_; }
    std::uint32_t decided() const { return decided_; }
    std::uint32_t peek() const { return peek_; }
    std::uint32_t mask() const { return deny_ | decided_ | peek_; }

    // The mark a verdict gives a packet that arrived with `packetMark`.
    std::uint32_t verdictMark(std::uint32_t packetMark, bool denied, bool peeked = false) const {
        return (packetMark & ~mask()) | decided_ | (denied ? deny_ : 0) | (peeked ? peek_ : 0);
    }
    // The mark of a peeked segment that passes while the filter goes on reading the connection.
    std::uint32_t unmarked(std::uint32_t packetMark) const { return packetMark & ~mask(); }

private:
    MarkBits(std::uint32_t deny, std::uint32_t decided, std::uint32_t peek)
        : deny_(deny), decided_(decided), peek_(peek) {}

    std::uint32_t deny_;
    std::uint32_t decided_;
    std::uint32_t peek_;
};

}  // namespace tolva
