#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

#include "shell/AppServices.h"

namespace sentora::GeoDatabaseChoice {

// The names of the city and the network-owner databases, best known first.
inline constexpr std::string_view cityNames[] = {"dbip-city-lite", "GeoLite2-City"};
inline constexpr std::string_view asnNames[] = {"dbip-asn-lite", "GeoLite2-ASN"};

// The newest of the copies of `names` ("<name>.mmdb", the shipped folder's first, then the
// updated folder's) by the build epoch in their metadata; 0 for a copy that cannot be read or
// has none. Ties keep the earlier copy, so a shipped copy beats an updated one of the same age.
// Nothing when no copy exists.
std::optional<std::filesystem::path> newest(std::span<const std::string_view> names, const GeoDatabaseFolders& folders);

}  // namespace sentora::GeoDatabaseChoice
