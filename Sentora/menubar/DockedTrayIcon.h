#pragma once

#include <QRect>
#include <optional>

namespace sentora {

// Where an X tray host really shows the application's icon, on the screen's coordinates.
// Qt draws the icon in a window of its own that the tray host reparents into its panel (XEmbed);
// Qt then keeps the window's position within that panel, so the icon's geometry reads as the
// screen's top left corner. Asking the X server gives the icon's true place. Empty where there is
// no such window: another platform, a tray spoken to over D-Bus, or no tray at all.
std::optional<QRect> dockedTrayIconArea();

}  // namespace sentora
