#pragma once

#include <QPainter>
#include <vector>

#include "globe/GlobeCanvas.h"

namespace sentora {

// The globe's canvas on a QPainter that draws in points.
class PainterCanvas final : public GlobeCanvas {
public:
    explicit PainterCanvas(QPainter& painter) : painter_(painter) {}

    // GlobeCanvas
    void save() override { painter_.save(); }
    void restore() override { painter_.restore(); }
    void multiplyOpacity(double factor) override { painter_.setOpacity(painter_.opacity() * factor); }
    void clip(const QPainterPath& path) override { painter_.setClipPath(path, Qt::IntersectClip); }
    void fill(const QPainterPath& path, const QBrush& brush) override { painter_.fillPath(path, brush); }
    void stroke(const QPainterPath& path, const QPen& pen) override { painter_.strokePath(path, pen); }
    void drawImage(const QRectF& target, const QImage& image) override;
    void drawText(const QPointF& center, const QString& text, const QFont& font, const QColor& color) override;
    QSizeF measureText(const QString& text, const QFont& font) override;

private:
    QPainter& painter_;
};

}  // namespace sentora
