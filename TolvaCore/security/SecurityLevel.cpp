/*
 * Supplies the texts and icon names that present a security level, and decides when a joined
 * network calls for a stricter one. The lookups are separate switches without a default, so a new
 * level needs a case in each of them or it ends in the empty result. Nothing here changes the
 * current level; the upgrade is only returned to the caller.
 */
#include "security/SecurityLevel.h"

#include "foundation/Localization.h"

namespace tolva {

std::string title(SecurityLevel level) {
    switch (level) {
        case SecurityLevel::home: return localized("Home");
        case SecurityLevel::agent: return localized("Agent profile");
        case SecurityLevel::coffeeShop: return localized("Coffee shop");
        case SecurityLevel::paranoid: return localized("Paranoid");
        case SecurityLevel::underAttack: return localized("Under attack");
    }
    return {};
}

// Much of this wording describes switches that policy() sets for the level, so a change to those
// switches needs a matching change here.
std::string summary(SecurityLevel level) {
    switch (level) {
        case SecurityLevel::home: return localized("Your rules and mode apply as usual.");
        case SecurityLevel::agent:
            return localized(
                "Like Home, and AI agents such as Claude Code or Cursor can only reach destinations they used while "
                "Vigila learned their habits. A new destination is blocked until you allow it.");
        case SecurityLevel::coffeeShop:
            return localized(
                "Public Wi-Fi: blocks incoming connections, file/screen sharing to other devices on the network, and "
                "unencrypted mail/FTP.");
        case SecurityLevel::paranoid:
            return localized(
                "Also blocks telemetry, unsigned apps, and all unencrypted ports. System tools must be approved like "
                "any app.");
        case SecurityLevel::underAttack:
            return localized(
                "Only apps with an explicit Allow rule may connect (DNS and your local network keep working). No "
                "prompts.");
    }
    return {};
}

// The views point at string literals and stay valid for the whole run; a value outside the
// enumerators gives an empty view.
std::string_view symbolName(SecurityLevel level) {
    switch (level) {
        case SecurityLevel::home: return "house";
        case SecurityLevel::agent: return "brain.head.profile";
        case SecurityLevel::coffeeShop: return "cup.and.saucer";
        case SecurityLevel::paranoid: return "eye.slash";
        case SecurityLevel::underAttack: return "exclamationmark.shield";
    }
    return {};
}

// Only home is ever raised. On an open network home gives coffeeShop, while agent gives nothing,
// as do coffeeShop itself and the levels after it, so any other chosen level is left alone.
std::optional<SecurityLevel> coffeeShopUpgrade(SecurityLevel current, WiFiSecurityLevel network) {
    const bool insecure = network == WiFiSecurityLevel::open || network == WiFiSecurityLevel::weak;
    if (current == SecurityLevel::home && insecure) return SecurityLevel::coffeeShop;
    return std::nullopt;
}

}  // namespace tolva
