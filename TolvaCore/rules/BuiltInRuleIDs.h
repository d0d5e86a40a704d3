#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/UUID.h"

// The identifiers of the built-in pseudo-rules a verdict names when no stored rule settled it.
// The application explains blocks by them and stored flow logs hold them, so they never change.
namespace tolva::BuiltInRuleIDs {

namespace detail {
// Version-4 form with a two-byte tag in front and a two-byte number at the end.
constexpr UUID make(std::uint8_t tag0, std::uint8_t tag1, std::uint8_t group, std::uint8_t number) {
    return UUID(UUID::Bytes{tag0, tag1, 0, 0, 0, 0, 0x40, 0, 0x80, 0, 0, 0, 0, 0, group, number});
}
constexpr UUID engine(std::uint8_t group, std::uint8_t number) { return make(0xB1, 0x0C, group, number); }
}  // namespace detail

// B10C0000-0000-4000-8000-00000000000N: the rule engine's own pseudo-rules.
inline constexpr UUID ipBlocklist = detail::engine(0, 0x01);  // every rule made from the IP blocklist
inline constexpr UUID killSwitch = detail::engine(0, 0x02);
inline constexpr UUID threat = detail::engine(0, 0x03);  // the threat-intelligence lists
// A block by protocol inspection: set by the filter's inspection, never by the engine.
inline constexpr UUID inspection = detail::engine(0, 0x04);

// B10C0000-0000-4000-8000-0000000001NN: the content shield at `position` in declared order
// (NN = 01 to 07), and Safari-only browsing (NN = 50).
constexpr UUID shield(std::size_t position) { return detail::engine(0x01, static_cast<std::uint8_t>(0x01 + position)); }
inline constexpr UUID safariOnly = detail::engine(0x01, 0x50);

// 5EC00000-0000-4000-8000-0000000000NN: the security-mode switch whose reason is at `position`
// in declared order (NN = 01 to 08).
constexpr UUID securityReason(std::size_t position) {
    return detail::make(0x5E, 0xC0, 0, static_cast<std::uint8_t>(0x01 + position));
}

}  // namespace tolva::BuiltInRuleIDs
