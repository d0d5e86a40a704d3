/*
 * Maps the system's setting text to a visibility and decides from it and the network's level
 * whether to warn. Text that is not recognised becomes `unknown`, which does not lead to a
 * warning.
 */
#include "wifi/AirDropVisibility.h"

namespace tolva {

AirDropVisibility airDropVisibility(std::optional<std::string_view> setting) {
    if (!setting) return AirDropVisibility::unknown;
    if (*setting == "Everyone") return AirDropVisibility::everyone;
    if (*setting == "Contacts Only") return AirDropVisibility::contactsOnly;
    if (*setting == "Off" || *setting == "No One") return AirDropVisibility::off;
    return AirDropVisibility::unknown;
}

bool AirDropShield::shouldWarn(AirDropVisibility visibility, WiFiSecurityLevel network) {
    return visibility == AirDropVisibility::everyone &&
           (network == WiFiSecurityLevel::open || network == WiFiSecurityLevel::weak);
}

}  // namespace tolva
