/*
 * Packs an address, or a prefix length and masked address, into a fixed buffer usable as a table
 * key.
 */
#include "engine/AddressKey.h"

#include <algorithm>

namespace tolva {

AddressKey::AddressKey(const IPAddress& address) {
    const auto bytes = address.bytes();
    std::ranges::copy(bytes, bytes_.begin());
    size_ = bytes.size();
}

AddressKey::AddressKey(const IPAddress& address, int prefixLength) {
    bytes_[0] = static_cast<char>(prefixLength);
    const auto bytes = address.bytes();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // For prefix 20, byte 2 keeps 4 bits: 0xFF00 >> 4 ends in 0xF0.
        const int kept = std::clamp(prefixLength - 8 * static_cast<int>(i), 0, 8);
        bytes_[i + 1] = static_cast<char>(bytes[i] & (0xFF00 >> kept));
    }
    size_ = bytes.size() + 1;
}

}  // namespace tolva
