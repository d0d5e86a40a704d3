#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// Base64 in its standard alphabet (RFC 4648 §4), as the maker's server writes keys, tokens and
// signatures.
namespace tolva::Base64 {

// The bytes `text` encodes; nothing unless it is whole groups of four characters of the standard
// alphabet, padded with "=" at the end only, with no white space and no bits left over.
std::optional<std::vector<std::uint8_t>> decode(std::string_view text);

}  // namespace tolva::Base64
