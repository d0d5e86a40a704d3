#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "net/AddressRangeSet.h"

namespace tolva {

// A large set of IPv4 addresses (an open-proxy list in netset form) as sorted, merged ranges;
// membership is one binary search. Immutable once parsed.
struct IPv4Set {
    // The most room reserved while parsing, enough for the largest lists published.
    static constexpr std::size_t reservedRanges = 1u << 20;

    AddressRangeSet ranges;  // IPv4 ranges only

    // One address or "address/prefix" per line; lines that do not begin with a digit are
    // skipped, and only the text before the first blank is read.
    static IPv4Set parse(std::string_view netset);
    // A dotted quad ("192.168.001.010" allowed) as a number, first part most significant.
    static std::optional<std::uint32_t> parseIPv4(std::string_view text);

    // Whether the dotted-quad `address` lies in a range; any other text is never contained.
    bool contains(std::string_view address) const;

    friend bool operator==(const IPv4Set&, const IPv4Set&) = default;
};

}  // namespace tolva
