/*
 * Turns an access point's three flag words into one security kind: the key management bits are
 * tested in a fixed order and the first match is returned. RSN bits are tested before WPA bits,
 * and the privacy bit counts only when both of those words are zero.
 */
#include "system/NetworkManagerSecurity.h"

namespace sentora {
namespace {

// NetworkManager's NM80211ApFlags and NM80211ApSecurityFlags.
constexpr std::uint32_t privacy = 0x1;
constexpr std::uint32_t keyPSK = 0x100;
constexpr std::uint32_t key8021X = 0x200;
constexpr std::uint32_t keySAE = 0x400;
constexpr std::uint32_t keyOWE = 0x800;
constexpr std::uint32_t keyOWETransition = 0x1000;
constexpr std::uint32_t keySuiteB192 = 0x2000;

}  // namespace

tolva::WiFiSecurityKind securityKind(AccessPointFlags ap) {
    using Kind = tolva::WiFiSecurityKind;
    const auto rsn = [&ap](std::uint32_t bit) { return (ap.rsnFlags & bit) != 0; };
    const auto wpa = [&ap](std::uint32_t bit) { return (ap.wpaFlags & bit) != 0; };
    if (rsn(keyOWE)) return Kind::owe;
    if (rsn(keyOWETransition)) return Kind::oweTransition;
    if (rsn(keySuiteB192)) return Kind::wpa3Enterprise;
    // An access point with rsnFlags 0x500 has both keySAE and keyPSK set and gives wpa3Transition;
    // were keyPSK tested first, it would come out as WPA2.
    if (rsn(keySAE)) return rsn(keyPSK) ? Kind::wpa3Transition : Kind::wpa3Personal;
    if (rsn(key8021X)) return wpa(key8021X) ? Kind::wpaEnterpriseMixed : Kind::wpa2Enterprise;
    if (rsn(keyPSK)) return wpa(keyPSK) ? Kind::wpaPersonalMixed : Kind::wpa2Personal;
    if (wpa(key8021X)) return Kind::wpaEnterprise;
    if (wpa(keyPSK)) return Kind::wpaPersonal;
    if (ap.wpaFlags == 0 && ap.rsnFlags == 0) return (ap.flags & privacy) != 0 ? Kind::wep : Kind::none;
    return Kind::unknown;
}

}  // namespace sentora
