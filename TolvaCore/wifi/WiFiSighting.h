#pragma once

#include <functional>
#include <string>

#include "foundation/Date.h"
#include "foundation/Hashing.h"
#include "wifi/WiFiSecurityLevel.h"

namespace tolva {

// An access point remembered for a network name.
struct WiFiSighting {
    std::string bssid;                                        // as the platform reports it; compared as exact text
    WiFiSecurityLevel security = WiFiSecurityLevel::unknown;  // at the latest sighting
    Date firstSeen;
    Date lastSeen;

    friend bool operator==(const WiFiSighting&, const WiFiSighting&) = default;
};

TOLVA_JSON_DECLARE_CODING(WiFiSighting);

}  // namespace tolva

template <>
struct std::hash<tolva::WiFiSighting> {
    std::size_t operator()(const tolva::WiFiSighting& s) const noexcept {
        return tolva::hashValues(s.bssid, static_cast<int>(s.security), s.firstSeen, s.lastSeen);
    }
};
