#pragma once

#include <cstdint>

#include "wifi/WiFiSecurityKind.h"

namespace sentora {

// The three security words NetworkManager gives an access point: its capability flags (bit 0:
// privacy) and the WPA and RSN (WPA2 and later) flags of its key management.
struct AccessPointFlags {
    std::uint32_t flags = 0;
    std::uint32_t wpaFlags = 0;
    std::uint32_t rsnFlags = 0;
    friend bool operator==(const AccessPointFlags&, const AccessPointFlags&) = default;
};

// The security mode those flags announce. NetworkManager cannot tell dynamic from static WEP, nor
// a WPA3-only enterprise network from a WPA2 one, so neither of those modes comes out of here;
// flags of a key management it does not know give `unknown`.
tolva::WiFiSecurityKind securityKind(AccessPointFlags ap);

}  // namespace sentora
