#pragma once

#include <QColor>
#include <QImage>
#include <QSizeF>

namespace sentora {

// What the security mode's backdrop is painted from: the mode's top colour falling to the dark
// base, a wide glow from 62 % across the top edge and a faint spark from the bottom-leading
// corner. The glows' radii are points, not fractions: a small panel shows only their cores. With
// a `radius` the corners are cut round and filled with `surround`, the colour round it.
struct BackdropLook {
    QColor top;
    QColor glow;
    QColor spark;
    QColor surround = Qt::transparent;
    double radius = 0;

    // Whether every pixel of its picture is opaque (the mode's colours are).
    bool opaque() const { return radius <= 0 || surround.alpha() == 255; }

    friend bool operator==(const BackdropLook&, const BackdropLook&) = default;
};

// The backdrop of `size` points painted at `scale` pixels per point (Canvas::pixels). Premultiplied.
QImage backdropPicture(const BackdropLook& look, const QSizeF& size, double scale);

}  // namespace sentora
