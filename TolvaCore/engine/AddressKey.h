#pragma once

#include <array>
#include <string_view>

#include "net/IPAddress.h"

namespace tolva {

// An address, or the network of a range, as a few bytes of text, so that address and range
// rules are found through the same name tables as host rules. The family shows in the length.
class AddressKey {
public:
    // The address's own bytes.
    explicit AddressKey(const IPAddress& address);
    // The prefix length, then the address's bytes with every bit beyond the prefix cleared: the
    // key of the one range of that length that holds the address.
    AddressKey(const IPAddress& address, int prefixLength);

    std::string_view text() const { return std::string_view(bytes_.data(), size_); }
    operator std::string_view() const { return text(); }

private:
    std::array<char, 17> bytes_{};
    std::size_t size_ = 0;
};

}  // namespace tolva
