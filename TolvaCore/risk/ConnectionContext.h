#pragma once

#include <cstdint>

#include "net/NetworkTypes.h"
#include "risk/NetworkKind.h"
#include "threats/ThreatAssessment.h"

namespace tolva {

// What is known about one app talking to one destination: the risk correlator's input.
struct ConnectionContext {
    ThreatAssessment assessment;
    NetworkKind network = NetworkKind::unknown;  // Tor exits included
    bool openProxy = false;                      // listed as an open proxy; only set after construction
    bool hasDNSName = false;                     // the destination has a host name
    bool knownBrand = false;                     // a company is recognised from that name
    bool appSigned = false;                      // the app has a signing identifier
    bool appPlatform = false;                    // a platform program of the operating system
    bool appSignatureInvalid = false;
    bool appHasKnownExploitedCVE = false;
    std::uint16_t port = 0;
    NetProto proto = NetProto::tcp;
    std::uint64_t bytesOut = 0;
    std::uint64_t bytesIn = 0;
    bool newForApp = false;              // the app has statistics and the destination is new to it
    bool unusualCountryForApp = false;   // the app has statistics and rarely talks to that country
    int hour = 0;                        // 0–23, local time of the destination's last sighting
    bool recentClipboardChange = false;  // first seen 0–3 s after the clipboard changed (new only)

    friend bool operator==(const ConnectionContext&, const ConnectionContext&) = default;
};

}  // namespace tolva
