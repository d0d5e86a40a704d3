/*
 * Converts the security level from and to its raw integer, for callers and for JSON, and gives it
 * a localized name. The JSON form decodes through wifiSecurityLevel, so both accept the same
 * values.
 */
#include "wifi/WiFiSecurityLevel.h"

#include "foundation/Localization.h"
#include "json/FieldCoding.h"

namespace tolva {

std::optional<WiFiSecurityLevel> wifiSecurityLevel(int rawValue) {
    // The check comes before the cast, because static_cast would also turn a 7 into a level
    // without complaint.
    if (rawValue < -1 || rawValue > 2) return std::nullopt;
    return static_cast<WiFiSecurityLevel>(rawValue);
}

std::string title(WiFiSecurityLevel level) {
    switch (level) {
        case WiFiSecurityLevel::open: return localized("Open (no password)");
        case WiFiSecurityLevel::weak: return localized("Weak (WEP or an old, mixed mode)");
        case WiFiSecurityLevel::strong: return localized("WPA2/WPA3");
        case WiFiSecurityLevel::unknown: return localized("Unknown");
    }
    // Reached only by a value that is none of the enumerators.
    return localized("Unknown");
}

namespace {

constexpr auto rawValueForm = JSON::convertedThrough<WiFiSecurityLevel, int>(
    [](WiFiSecurityLevel level) { return static_cast<int>(level); },
    [](int raw) -> std::expected<WiFiSecurityLevel, std::string> {
        // A stored 3 makes the decoding fail with this message instead of becoming `unknown`.
        if (const auto level = wifiSecurityLevel(raw)) return *level;
        return std::unexpected("Cannot initialize WiFiSecurityLevel from invalid Int value " + std::to_string(raw));
    });

}  // namespace
}  // namespace tolva

TOLVA_JSON_DEFINE_CODING(tolva::WiFiSecurityLevel, rawValueForm);
