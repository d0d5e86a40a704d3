#pragma once

#include <string>
#include <unordered_map>

#include "foundation/Hashing.h"

namespace sentora {

// Address text → the last host name the DNS answers gave for it. Tens of thousands of addresses
// are named at once: a noexcept hash keeps no stored hash beside each entry, and the table is
// searched by a view of the address.
using DNSNames = std::unordered_map<std::string, std::string, tolva::TransparentStringHash, std::equal_to<>>;

}  // namespace sentora
