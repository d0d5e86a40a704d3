#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace tolva {

// The two packet-mark bits the filter's verdicts carry: "decided" on every packet the daemon
// answered, and "deny" on those the kernel must refuse. They sit under a mask that the user can
// move away from bits that VPNs and container runtimes use; the rest of a packet's mark is kept.
class MarkBits {
public:
    // Bits 20 and 21: clear of the low bits that VPN tools and container networks take.
    static constexpr std::uint32_t defaultMask = 0x0030'0000;

    // The mask's two lowest set bits: deny, then decided. An error when it has fewer than two.
    static std::expected<MarkBits, std::string> fromMask(std::uint32_t mask);
    // A mask written as a number ("0x300000" or decimal).
    static std::expected<MarkBits, std::string> parse(std::string_view text);

    std::uint32_t deny() const { return deny_; }
    std::uint32_t decided() const { return decided_; }
    std::uint32_t mask() const { return deny_ | decided_; }

    // The mark a verdict gives a packet that arrived with `packetMark`.
    std::uint32_t verdictMark(std::uint32_t packetMark, bool denied) const {
        return (packetMark & ~mask()) | decided_ | (denied ? deny_ : 0);
    }

private:
    MarkBits(std::uint32_t deny, std::uint32_t decided) : deny_(deny), decided_(decided) {}

    std::uint32_t deny_;
    std::uint32_t decided_;
};

}  // namespace tolva
