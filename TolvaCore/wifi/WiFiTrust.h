#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "wifi/WiFiTrustStore.h"
#include "wifi/WiFiWarning.h"

// The evil-twin checks: does the joined access point match what was remembered for its network
// name, and does one scan show the name with different security at once. An unknown level is
// set aside before levels are compared.
namespace tolva::WiFiTrust {

// Nothing for a name seen for the first time or an unknown current level; otherwise a weaker
// level than the access point had (or than the name's strongest, for a new access point) is a
// downgrade, and a new access point at that strength or better is `newAccessPoint`.
std::optional<WiFiWarning> evaluate(std::string_view ssid, std::string_view bssid, WiFiSecurityLevel current,
                                    const WiFiTrustStore::Networks& networks);

// From one scan for `ssid` (BSSID and level, in scan order): with two or more distinct known
// levels, a warning about the first of the weakest, naming the strongest.
std::optional<WiFiWarning> checkDuplicates(std::string_view ssid,
                                           std::span<const std::pair<std::string, WiFiSecurityLevel>> scan);

}  // namespace tolva::WiFiTrust
