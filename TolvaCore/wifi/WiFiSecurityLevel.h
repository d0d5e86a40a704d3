#pragma once

#include <array>
#include <optional>
#include <string>

#include "json/JSON.h"

namespace tolva {

// How well a Wi-Fi network is encrypted. The raw values order the classes (unknown lowest), and
// the built-in comparisons of the enumeration follow them; `open` and `weak` are the two
// insecure ones.
enum class WiFiSecurityLevel : int {
    open = 0,      // no encryption
    weak = 1,      // WEP, or an old or mixed WPA mode
    strong = 2,    // WPA2 or WPA3
    unknown = -1,  // the mode has no class
};

// In declared order.
inline constexpr std::array<WiFiSecurityLevel, 4> allWiFiSecurityLevels = {
    WiFiSecurityLevel::open, WiFiSecurityLevel::weak, WiFiSecurityLevel::strong, WiFiSecurityLevel::unknown};

// The level of a raw value, or nothing outside -1…2.
std::optional<WiFiSecurityLevel> wifiSecurityLevel(int rawValue);
// The level's name in the user's language.
std::string title(WiFiSecurityLevel level);

// Written as its raw integer.
TOLVA_JSON_DECLARE_CODING(WiFiSecurityLevel);

}  // namespace tolva
