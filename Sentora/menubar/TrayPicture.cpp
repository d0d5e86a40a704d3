/*
 * Paints a look onto a transparent square: the status picture in the middle, then the surge badge
 * over it in the lower right corner. Positions are in points and the images are made for the same
 * scale, so one layout serves every pixel density.
 */
#include "menubar/TrayPicture.h"

#include <QPainter>

namespace sentora::TrayPicture {

namespace {

QImage statusPicture(const StatusLabel::Look& look, double scale, const QColor& headInk) {
    switch (look.picture) {
        // The blocked picture keeps its own colours; the other heads are tinted with the ink.
        case StatusLabel::Picture::blocked: return MascotGlyph::blockedImage(scale);
        case StatusLabel::Picture::pilot:
            // No autopilot artwork ships: the protected head stands in, coloured as heads are.
            return MascotGlyph::tinted(MascotGlyph::pilotImage(std::nullopt, scale), headInk);
        case StatusLabel::Picture::head: break;
    }
    return MascotGlyph::tinted(MascotGlyph::image(look.mood, scale), headInk);
}

}  // namespace

QImage draw(const StatusLabel::Look& look, double scale, const QColor& headInk) {
    QImage canvas(qRound(size * scale), qRound(size * scale), QImage::Format_ARGB32_Premultiplied);
    // Set before the painter begins, so that it draws in points: at scale 1.5 the canvas has 33
    // pixels a side but still measures 22.
    canvas.setDevicePixelRatio(scale);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const double margin = (size - MascotGlyph::pictureSize) / 2;
    painter.drawImage(QPointF(margin, margin), statusPicture(look, scale, headInk));
    if (look.surgeRegion) {
        const QImage badge = MascotGlyph::surgeImage(scale);
        // The size in points, not pixels, keeps the badge's corner on the canvas's corner at any
        // scale.
        const QSizeF badgeSize = badge.deviceIndependentSize();
        painter.drawImage(QPointF(size - badgeSize.width(), size - badgeSize.height()), badge);
    }
    return canvas;
}

}  // namespace sentora::TrayPicture
