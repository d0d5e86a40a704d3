#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Clock.h"
#include "wifi/WiFiSighting.h"

namespace tolva {

// The access points joined so far, per network name, with the security each offered; kept in
// "wifi-trust.json" as {"networks": {ssid: [sighting, ...]}}.
struct WiFiTrustStore {
    // Per network name, oldest first.
    static constexpr std::size_t maxSightingsPerNetwork = 5;
    using Networks = std::map<std::string, std::vector<WiFiSighting>>;

    Networks networks;

    // Notes that `bssid` of `ssid` was joined now at `level`: a known access point takes the new
    // level (weaker too) and time in place; a new one goes last, the oldest giving way beyond five.
    void remember(std::string_view ssid, std::string_view bssid, WiFiSecurityLevel level, const Clock& clock);

    // The store a saved file holds; an empty store when the bytes are not a whole, valid store
    // (a missing key, a wrong type or an unknown security value anywhere).
    static WiFiTrustStore fromStoredForm(std::span<const std::uint8_t> bytes);

    friend bool operator==(const WiFiTrustStore&, const WiFiTrustStore&) = default;
};

TOLVA_JSON_DECLARE_CODING(WiFiTrustStore);

}  // namespace tolva
