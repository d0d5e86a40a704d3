/*
 * Checks how Wi-Fi security kinds are graded as open, weak, strong or unknown. The same kind can
 * be graded differently for a joined network than for a scanned one, so each view has its own
 * table.
 */
#include <gtest/gtest.h>

#include "wifi/WiFiSecurityKind.h"

namespace tolva {
namespace {

using Kind = WiFiSecurityKind;
using Level = WiFiSecurityLevel;

// Mixed kinds take the grade of their weaker half: the WPA3 transition kind is weak and the OWE
// one is open. The raw value 16 shows that a number without a grade of its own becomes unknown.
TEST(WiFiSecurityKind, TheJoinedNetworkCountsAsTheWeakerOfItsHalves) {
    const std::pair<Kind, Level> table[] = {
        {Kind::none, Level::open},
        {Kind::wep, Level::weak},
        {Kind::wpaPersonal, Level::weak},
        {Kind::wpaPersonalMixed, Level::weak},
        {Kind::wpa2Personal, Level::strong},
        {Kind::personal, Level::strong},
        {Kind::dynamicWEP, Level::weak},
        {Kind::wpaEnterprise, Level::weak},
        {Kind::wpaEnterpriseMixed, Level::weak},
        {Kind::wpa2Enterprise, Level::strong},
        {Kind::enterprise, Level::strong},
        {Kind::wpa3Personal, Level::strong},
        {Kind::wpa3Enterprise, Level::strong},
        {Kind::wpa3Transition, Level::weak},
        {Kind::owe, Level::strong},
        {Kind::oweTransition, Level::open},
        {Kind::unknown, Level::unknown},
        {static_cast<Kind>(16), Level::unknown},
    };
    for (const auto& [kind, level] : table) EXPECT_EQ(joinedSecurityLevel(kind), level) << static_cast<int>(kind);
}

TEST(WiFiSecurityKind, AScannedNetworkCountsAsTheStrongestModeItTakes) {
    const std::pair<Kind, Level> table[] = {
        {Kind::wpa3Transition, Level::strong},    // it takes WPA2 and WPA3 too
        {Kind::wpaPersonalMixed, Level::strong},  // and WPA2
        {Kind::wpaEnterprise, Level::weak},      {Kind::wep, Level::weak}, {Kind::none, Level::open},
        {Kind::oweTransition, Level::unknown},  // not asked about in a scan
        {Kind::unknown, Level::unknown},
    };
    // The kind is first expanded into the modes it supports, and the best of them sets the grade.
    // So the WPA3 transition kind, weak when joined, is strong here.
    for (const auto& [kind, level] : table) {
        EXPECT_EQ(scannedSecurityLevel(supportedKinds(kind)), level) << static_cast<int>(kind);
    }
}

}  // namespace
}  // namespace tolva
