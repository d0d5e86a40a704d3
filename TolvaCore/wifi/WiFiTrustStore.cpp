/*
 * Keeps the remembered access points of each network name and restores them from their saved JSON.
 * remember changes only the map in memory.
 */
#include "wifi/WiFiTrustStore.h"

#include <algorithm>

#include "json/FieldCoding.h"

namespace tolva {

void WiFiTrustStore::remember(std::string_view ssid, std::string_view bssid, WiFiSecurityLevel level,
                              const Clock& clock) {
    const Date now = clock.now();
    // Creates an empty list for a name not seen before.
    auto& sightings = networks[std::string(ssid)];
    const auto known = std::ranges::find(sightings, bssid, &WiFiSighting::bssid);
    if (known != sightings.end()) {
        // The entry keeps its place, so the one dropped later is the one added first, not the one
        // unseen for longest.
        known->lastSeen = now;
        known->security = level;
        return;
    }
    sightings.push_back({std::string(bssid), level, now, now});
    if (sightings.size() > maxSightingsPerNetwork) {
        // Removes the surplus from the front: with six entries and a limit of five, the first
        // goes.
        sightings.erase(sightings.begin(), sightings.end() - maxSightingsPerNetwork);
    }
}

WiFiTrustStore WiFiTrustStore::fromStoredForm(std::span<const std::uint8_t> bytes) {
    return JSON::decode<WiFiTrustStore>(bytes).value_or(WiFiTrustStore{});
}

namespace {

constexpr auto storeFields = JSON::fields<WiFiTrustStore>(JSON::field("networks", &WiFiTrustStore::networks));

}  // namespace
}  // namespace tolva

TOLVA_JSON_DEFINE_CODING(tolva::WiFiTrustStore, storeFields);
