/*
 * Sorts security modes into levels in two ways. joinedSecurityLevel judges a single mode by its
 * weaker half, while scannedSecurityLevel takes a list of accepted modes, such as supportedKinds
 * gives, and judges by the strongest group found. The same network can therefore differ:
 * wpa3Transition is weak when joined, but its list contains wpa2Personal and wpa3Personal and so
 * scans as strong.
 */
#include "wifi/WiFiSecurityKind.h"

#include <algorithm>
#include <array>

namespace tolva {

WiFiSecurityLevel joinedSecurityLevel(WiFiSecurityKind kind) {
    using Kind = WiFiSecurityKind;
    switch (kind) {
        case Kind::none:
        // The transition mode includes an open network, so it counts as open although its twin
        // encrypts.
        case Kind::oweTransition: return WiFiSecurityLevel::open;
        case Kind::wep:
        case Kind::wpaPersonal:
        case Kind::wpaPersonalMixed:
        case Kind::dynamicWEP:
        case Kind::wpaEnterprise:
        case Kind::wpaEnterpriseMixed:
        case Kind::wpa3Transition: return WiFiSecurityLevel::weak;
        case Kind::wpa2Personal:
        case Kind::personal:
        case Kind::wpa2Enterprise:
        case Kind::enterprise:
        case Kind::wpa3Personal:
        case Kind::wpa3Enterprise:
        case Kind::owe: return WiFiSecurityLevel::strong;
        // There is no default case, so compilers that check enum switches can point out a mode
        // added later without a level.
        case Kind::unknown: break;
    }
    return WiFiSecurityLevel::unknown;
}

std::vector<WiFiSecurityKind> supportedKinds(WiFiSecurityKind kind) {
    using Kind = WiFiSecurityKind;
    switch (kind) {
        // The mixed mode itself stays first in the list, followed by its older and its newer half.
        case Kind::wpaPersonalMixed: return {kind, Kind::wpaPersonal, Kind::wpa2Personal};
        case Kind::wpaEnterpriseMixed: return {kind, Kind::wpaEnterprise, Kind::wpa2Enterprise};
        case Kind::wpa3Transition: return {kind, Kind::wpa2Personal, Kind::wpa3Personal};
        case Kind::unknown: return {};
        default: return {kind};
    }
}

WiFiSecurityLevel scannedSecurityLevel(const std::vector<WiFiSecurityKind>& supported) {
    using Kind = WiFiSecurityKind;
    // Asked in this order; the first group with a mode the network accepts decides.
    constexpr std::array strong = {Kind::wpa3Personal, Kind::wpa3Enterprise, Kind::wpa2Personal, Kind::wpa2Enterprise,
                                   Kind::personal,     Kind::enterprise,     Kind::owe};
    constexpr std::array weak = {Kind::wpaPersonal,        Kind::wpaPersonalMixed, Kind::wpaEnterprise,
                                 Kind::wpaEnterpriseMixed, Kind::wpa3Transition,   Kind::wep,
                                 Kind::dynamicWEP};
    const auto accepts = [&supported](Kind kind) { return std::ranges::find(supported, kind) != supported.end(); };
    // The order decides for mixed lists: wpaPersonalMixed with wpaPersonal and wpa2Personal is
    // strong, because wpa2Personal is found before the weak group is asked.
    if (std::ranges::any_of(strong, accepts)) return WiFiSecurityLevel::strong;
    if (std::ranges::any_of(weak, accepts)) return WiFiSecurityLevel::weak;
    if (accepts(Kind::none)) return WiFiSecurityLevel::open;
    return WiFiSecurityLevel::unknown;
}

}  // namespace tolva
