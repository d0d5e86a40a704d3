#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "geo/Coord.h"
#include "geo/GeoResult.h"

namespace tolva {

// The airport code that a server name carries in a piece such as "fra16" or "lhr25s34".
namespace PoPHint {
// The upper-cased code of the first piece (between ".", "-" and "_") that has three letters
// forming a known code, then a digit, then only letters and digits; nothing when none has.
std::optional<std::string> code(std::string_view serverName);
}  // namespace PoPHint

// Networks that answer from the edge nearest to the user, so a database cannot place them.
namespace AnycastNetworks {
// Network name by autonomous system number.
const std::unordered_map<std::int64_t, std::string_view>& networks();
std::optional<std::string_view> name(std::optional<std::int64_t> asn);
}  // namespace AnycastNetworks

namespace ReverseLookupPolicy {
// Cloud and transit networks whose server names are worth a reverse look-up, though they are
// not moved to an edge.
const std::unordered_set<std::int64_t>& cloudNetworks();
}  // namespace ReverseLookupPolicy

// Corrects database locations of anycast and edge networks: first by an airport code in one of
// the name hints, tried in order; else an anycast network goes to the airport city nearest home.
namespace GeoRefiner {
std::optional<GeoResult> refine(const std::optional<GeoResult>& result, std::span<const std::string> hints, Coord home);
// Whether a server name could still improve the location: a network owner that is anycast or
// cloud, and no name has placed it yet.
bool isAnycast(const std::optional<GeoResult>& result);
}  // namespace GeoRefiner

}  // namespace tolva
