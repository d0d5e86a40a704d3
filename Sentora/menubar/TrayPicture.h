#pragma once

#include <QColor>
#include <QImage>

#include "menubar/StatusLabel.h"

namespace sentora {

// The tray item's picture of a look: the status picture, with the upload-surge badge on its
// lower right corner while a surge shows. Trays draw square icons, so texts go to the tooltip.
namespace TrayPicture {

// Points of the square the tray gets.
inline constexpr double size = 22;
// The head's colour: trays on this desktop sit on dark panels and colour no icons themselves.
inline const QColor ink = QColor(0xF2, 0xF2, 0xF5);

QImage draw(const StatusLabel::Look& look, double scale = 1.0, const QColor& headInk = ink);

}  // namespace TrayPicture

}  // namespace sentora
