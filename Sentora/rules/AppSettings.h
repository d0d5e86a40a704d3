#pragma once

#include <optional>
#include <string>
#include <vector>

#include "geo/GeoResult.h"
#include "security/SecurityLevel.h"

namespace sentora {

// One place: a name, the Wi-Fi networks that mean it and the security mode it brings.
struct ProfileConfig {
    std::string name;
    std::vector<std::string> ssids;
    std::optional<tolva::SecurityLevel> securityLevel;

    friend bool operator==(const ProfileConfig&, const ProfileConfig&) = default;
};

// The application's own settings, stored under "appSettings".
struct AppSettings {
    bool firewallEnabled = true;
    std::vector<ProfileConfig> profiles;
    bool onboardingDone = false;
    bool downloadLogos = false;
    bool geoUpdates = true;
    bool reverseLookups = false;
    tolva::GeoResult home;
    bool aiEnabled = false;
    bool flowLogEnabled = false;
    bool autopilot = false;

    friend bool operator==(const AppSettings&, const AppSettings&) = default;
};

}  // namespace sentora
