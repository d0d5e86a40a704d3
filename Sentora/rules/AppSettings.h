#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "geo/GeoResult.h"
#include "json/JSON.h"
#include "security/SecurityLevel.h"

namespace sentora {

// One place: a name (its identity), the Wi-Fi networks that mean it and the security mode it
// brings. A place without a mode leaves the mode alone when it becomes active.
struct ProfileConfig {
    std::string name;
    std::vector<std::string> ssids;
    std::optional<tolva::SecurityLevel> securityLevel;

    const std::string& id() const { return name; }

    friend bool operator==(const ProfileConfig&, const ProfileConfig&) = default;
};

// The application's own switches, places and home, stored under "appSettings". The filter never
// reads it: what the filter needs lives in FilterSettings. Every key is always written; a missing
// or null key reads as its default, while a value of the wrong form fails the whole record.
struct AppSettings {
    static constexpr std::string_view storageKey = "appSettings";

    std::vector<ProfileConfig> profiles;
    bool autoSwitchProfiles = true;
    bool autopilot = false;
    bool aiEnabled = false;
    bool threatIntelEnabled = false;
    bool autoBlockThreats = true;
    bool showRatesInMenuBar = true;
    bool wifiSecurityCheckEnabled = true;
    bool autoCoffeeShopOnInsecureWifi = true;
    bool lanNameLookup = false;
    bool firewallEnabled = true;  // the application's copy of FilterSettings::enforcing
    bool onboardingDone = false;
    bool downloadLogos = false;
    bool geoUpdates = false;
    bool reverseLookups = false;
    tolva::GeoResult home = defaultHome();  // the origin of the globe's arcs
    bool flowLogEnabled = false;
    bool autoRotate = false;
    std::vector<std::string> blocklist;  // moved into the filter's IP blocklist at load

    static tolva::GeoResult defaultHome() {
        return {.coord = {.lat = 48.86, .lon = 2.35}, .city = "Paris", .country = "FR"};
    }

    friend bool operator==(const AppSettings&, const AppSettings&) = default;
};

}  // namespace sentora

TOLVA_JSON_DECLARE_CODING(sentora::ProfileConfig);
TOLVA_JSON_DECLARE_CODING(sentora::AppSettings);

template <>
struct std::hash<sentora::ProfileConfig> {
    std::size_t operator()(const sentora::ProfileConfig& place) const noexcept;
};
