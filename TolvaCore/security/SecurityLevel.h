#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/RawValue.h"
#include "wifi/WiFiSecurityLevel.h"

namespace tolva {

// The security mode the user picks for the whole machine; pickers list the cases in this order.
enum class SecurityLevel { home, agent, coffeeShop, paranoid, underAttack };

template <>
inline constexpr auto enumCases<SecurityLevel> = std::to_array<EnumCase<SecurityLevel>>({
    {SecurityLevel::home, "home"},
    {SecurityLevel::agent, "agent"},
    {SecurityLevel::coffeeShop, "coffeeShop"},
    {SecurityLevel::paranoid, "paranoid"},
    {SecurityLevel::underAttack, "underAttack"},
});

// The mode's name and one-paragraph summary, in the user's language.
std::string title(SecurityLevel level);
std::string summary(SecurityLevel level);
// The name of the mode's icon.
std::string_view symbolName(SecurityLevel level);

// The mode to step up to on the joined Wi-Fi network: coffee shop when at home on an open or
// weakly encrypted network; nothing otherwise.
std::optional<SecurityLevel> coffeeShopUpgrade(SecurityLevel current, WiFiSecurityLevel network);

}  // namespace tolva
