#pragma once

#include <QColor>
#include <QImage>
#include <QSize>

namespace sentora {

// What the security mode's backdrop is painted from: the mode's top colour falling to the dark
// base, a wide glow from 62 % across the top edge and a faint spark from the bottom-leading
// corner. The glows' radii are points, not fractions: a small panel shows only their cores.
struct BackdropLook {
    QColor top;
    QColor glow;
    QColor spark;

    friend bool operator==(const BackdropLook&, const BackdropLook&) = default;
};

// The backdrop of `size` points painted into an opaque image of `pixels`, stretched to fill it.
QImage backdropPicture(const BackdropLook& look, const QSizeF& size, const QSize& pixels);

}  // namespace sentora
