#pragma once

#include <array>

namespace tolva {

// How well a Wi-Fi network is encrypted. The raw values order the classes (unknown lowest);
// `open` and `weak` are the two insecure ones.
enum class WiFiSecurityLevel : int {
    open = 0,      // no encryption
    weak = 1,      // WEP, or an old or mixed WPA mode
    strong = 2,    // WPA2 or WPA3
    unknown = -1,  // the mode has no class
};

// In declared order.
inline constexpr std::array<WiFiSecurityLevel, 4> allWiFiSecurityLevels = {
    WiFiSecurityLevel::open, WiFiSecurityLevel::weak, WiFiSecurityLevel::strong, WiFiSecurityLevel::unknown};

}  // namespace tolva
