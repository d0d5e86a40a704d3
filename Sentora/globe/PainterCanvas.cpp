#include "globe/PainterCanvas.h"

#include <QFontMetricsF>

namespace sentora {

void PainterCanvas::drawImage(const QRectF& target, const QImage& image) {
    painter_.save();
    painter_.setRenderHint(QPainter::SmoothPixmapTransform);
    painter_.drawImage(target, image);
    painter_.restore();
}

void PainterCanvas::drawText(const QPointF& center, const QString& text, const QFont& font, const QColor& color) {
    const QFontMetricsF metrics(font, painter_.device());
    const double width = metrics.horizontalAdvance(text);
    // The baseline that puts the line's ink box, ascent to descent, around the centre.
    const QPointF baseline(center.x() - width / 2, center.y() + (metrics.ascent() - metrics.descent()) / 2);
    painter_.save();
    painter_.setFont(font);
    painter_.setPen(color);
    painter_.drawText(baseline, text);
    painter_.restore();
}

QSizeF PainterCanvas::measureText(const QString& text, const QFont& font) {
    const QFontMetricsF metrics(font, painter_.device());
    return {metrics.horizontalAdvance(text), metrics.height()};
}

}  // namespace sentora
