/*
 * Renders a tray picture chosen by name and paints it scaled to the item. A setter that changes
 * its value emits `changed`; the handler renders once at scale 1 to learn the implicit size and
 * requests a repaint, for which `paint` renders again.
 */
#include "kit/MascotGlyphView.h"

#include <QPainter>

#include "kit/Canvas.h"
#include "kit/MascotGlyph.h"

namespace sentora {

MascotGlyphView::MascotGlyphView(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setImplicitSize(MascotGlyph::pictureSize, MascotGlyph::pictureSize);
    connect(this, &MascotGlyphView::changed, this, [this] {
        const QSizeF size = render(1).deviceIndependentSize();
        setImplicitSize(size.width(), size.height());
        update();
    });
}

void MascotGlyphView::setPicture(const QString& picture) {
    if (picture_ == picture) return;
    picture_ = picture;
    Q_EMIT changed();
}

void MascotGlyphView::setTint(const QColor& tint) {
    if (tint_ == tint) return;
    tint_ = tint;
    Q_EMIT changed();
}

QImage MascotGlyphView::render(double scale) const {
    if (picture_ == u"blocked") return MascotGlyph::blockedImage(scale);
    if (picture_ == u"surge") return MascotGlyph::surgeImage(scale);
    const auto mood = MascotGlyph::moodNamed(picture_.toStdString());
    // An unknown name gives a null image, which `paint` skips.
    return mood ? MascotGlyph::tinted(MascotGlyph::image(*mood, scale), tint_) : QImage();
}

void MascotGlyphView::paint(QPainter* painter) {
    // Stretched to 36 points over an implicit 18, the picture is rendered at twice the canvas
    // scale, not enlarged.
    const QImage image = render(Canvas::scaleOf(*this) * std::max(1.0, width() / implicitWidth()));
    if (!image.isNull()) painter->drawImage(QRectF(0, 0, width(), height()), image);
}

}  // namespace sentora
