#pragma once

#include <optional>
#include <string_view>

#include "wifi/WiFiSecurityLevel.h"

namespace tolva {

// Who nearby can see the computer for file sharing, as the system setting says. This platform
// has no such setting, so it reads as `unknown` here.
enum class AirDropVisibility { everyone, contactsOnly, off, unknown };

// From the setting's text, compared exactly ("Everyone", "Contacts Only", "Off" or "No One");
// no text or any other text gives `unknown`.
AirDropVisibility airDropVisibility(std::optional<std::string_view> setting);

namespace AirDropShield {

// Visible to everyone on an open or weak network: worth a warning. An unknown level never warns.
bool shouldWarn(AirDropVisibility visibility, WiFiSecurityLevel network);

}  // namespace AirDropShield
}  // namespace tolva
