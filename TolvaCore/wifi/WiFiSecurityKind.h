#pragma once

#include <vector>

#include "wifi/WiFiSecurityLevel.h"

namespace tolva {

// The security mode a Wi-Fi network offers, finer than its level. The raw values are fixed:
// they order nothing, they only name the modes.
enum class WiFiSecurityKind : int {
    none = 0,
    wep = 1,
    wpaPersonal = 2,
    wpaPersonalMixed = 3,  // WPA and WPA2 with a pre-shared key
    wpa2Personal = 4,
    personal = 5,  // WPA2 or WPA3 with a pre-shared key or password
    dynamicWEP = 6,
    wpaEnterprise = 7,
    wpaEnterpriseMixed = 8,  // WPA and WPA2 with 802.1X
    wpa2Enterprise = 9,
    enterprise = 10,  // WPA2 or WPA3 with 802.1X
    wpa3Personal = 11,
    wpa3Enterprise = 12,
    wpa3Transition = 13,  // WPA3 beside WPA2, both with a password
    owe = 14,             // opportunistic encryption without a password
    oweTransition = 15,   // an open network beside its encrypted twin
    unknown = -1,
};

// The level of the network the computer has joined: the one table that places, the armour on
// insecure networks and the trust check share. A mixed or transition mode counts as the weaker
// of its halves, and `unknown` stays unknown.
WiFiSecurityLevel joinedSecurityLevel(WiFiSecurityKind kind);

// The modes a network of `kind` accepts: itself and, for a mixed or transition mode, each half.
std::vector<WiFiSecurityKind> supportedKinds(WiFiSecurityKind kind);

// The level of a network found by a scan, from the modes it accepts: strong when it takes any
// WPA2, WPA3 or OWE mode, else weak for WPA or WEP, else open for none; otherwise unknown. An
// open twin in OWE transition alone is not asked about and stays unknown.
WiFiSecurityLevel scannedSecurityLevel(const std::vector<WiFiSecurityKind>& supported);

}  // namespace tolva
