#pragma once

#include <compare>
#include <cstdint>

#include "net/IPAddress.h"

namespace tolva {

// An address as one unsigned 128-bit number (IPv4 in the low 32 bits), so ranges become
// intervals and masking is two shifts. Only meaningful next to the address's family.
struct AddressBits {
    std::uint64_t high = 0;
    std::uint64_t low = 0;

    static AddressBits of(const IPAddress& address) {
        AddressBits bits;
        for (const std::uint8_t byte : address.bytes()) {
            bits.high = (bits.high << 8) | (bits.low >> 56);
            bits.low = (bits.low << 8) | byte;
        }
        return bits;
    }

    // The first `prefixLength` of the family's `width` bits kept, the rest cleared.
    AddressBits masked(int prefixLength, int width) const {
        return {high & highMask(prefixLength, width), low & lowMask(prefixLength, width)};
    }
    // The last address of the range: the bits beyond the prefix set.
    AddressBits filled(int prefixLength, int width) const {
        return {high | ~highMask(prefixLength, width), low | ~lowMask(prefixLength, width)};
    }

    friend auto operator<=>(const AddressBits&, const AddressBits&) = default;

private:
    // Masks of the 128-bit number; an IPv4 address only uses the low 32 bits.
    static std::uint64_t highMask(int prefixLength, int width) {
        const int kept = prefixLength + (128 - width);  // bits of the 128 that stay
        if (kept >= 64) return ~std::uint64_t{0};
        return kept <= 0 ? 0 : ~std::uint64_t{0} << (64 - kept);
    }
    static std::uint64_t lowMask(int prefixLength, int width) {
        const int kept = prefixLength + (128 - width) - 64;
        if (kept >= 64) return ~std::uint64_t{0};
        return kept <= 0 ? 0 : ~std::uint64_t{0} << (64 - kept);
    }
};

}  // namespace tolva
