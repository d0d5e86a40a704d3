#pragma once

#include <string>

#include "wifi/WiFiWarning.h"

// What the Wi-Fi trust banner says of a fake-network warning, and how the user answers it.
namespace sentora::WiFiTrustBanner {

struct Look {
    std::string title;
    std::string explanation;
    std::string symbol;
    // A red disc for a weaker or doubled network; amber for a new access point.
    bool alarming = false;
    // "This is fine" asks before it trusts; a new access point's "OK" trusts at once.
    bool asksFirst = false;
    friend bool operator==(const Look&, const Look&) = default;
};

Look look(const tolva::WiFiWarning& warning);

}  // namespace sentora::WiFiTrustBanner
