#include "kit/TileDrawing.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <cmath>

#include "kit/Blur.h"
#include "kit/Canvas.h"
#include "kit/ContinuousCorners.h"
#include "kit/SymbolArtwork.h"
#include "kit/Theme.h"
#include "kit/TileMeasures.h"

namespace sentora {
namespace {

QPainterPath outline(const QRectF& rect, bool circle, double radius) {
    if (circle) {
        QPainterPath path;
        path.addEllipse(rect);
        return path;
    }
    return ContinuousCorners::path(rect, radius);
}

}  // namespace

TileDrawing::TileDrawing(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    connect(this, &TileDrawing::changed, this, &TileDrawing::update_);
}

void TileDrawing::setSymbol(const QString& symbol) {
    if (symbol_ == symbol) return;
    symbol_ = symbol;
    Q_EMIT changed();
}
void TileDrawing::setPalette(const IconPalette& palette) {
    if (palette_ == palette) return;
    palette_ = palette;
    Q_EMIT changed();
}
void TileDrawing::setSize(double size) {
    if (size_ == size) return;
    size_ = size;
    Q_EMIT changed();
}
void TileDrawing::setCircle(bool circle) {
    if (circle_ == circle) return;
    circle_ = circle;
    Q_EMIT changed();
}
void TileDrawing::setSymbolScale(double scale) {
    if (symbolScale_ == scale) return;
    symbolScale_ = scale;
    Q_EMIT changed();
}

double TileDrawing::viewHeight() const { return TileMeasures{size_}.viewHeight(); }

void TileDrawing::update_() {
    const TileMeasures measures{size_};
    setImplicitWidth(size_ + 2 * margin());
    setImplicitHeight(measures.viewHeight() + 2 * margin());
    update();
}

void TileDrawing::paint(QPainter* painter) {
    const TileMeasures m{size_};
    const double s = size_;
    if (s <= 0) return;
    const double scale = Canvas::scaleOf(*this);
    QImage result = Canvas::blank(*this);
    if (result.isNull()) return;
    const auto canvas = [&] { return Canvas::blank(*this); };
    const QRectF tile(margin(), margin(), s, s);
    const double radius = m.cornerRadius();
    const auto shape = [&](double inset) {
        return outline(tile.adjusted(inset, inset, -inset, -inset), circle_, radius);
    };
    const auto begin = [&](QImage& image) { return Canvas::painter(image, scale); };
    auto out = begin(result);

    // 1. The rim below the face, and its two shadows.
    QImage rim = canvas();
    begin(rim)->fillPath(shape(0).translated(0, m.rimDepth() * s), palette_.rim);
    QImage rimWithShadow = canvas();
    {
        auto p = begin(rimWithShadow);
        Blur::drawShadow(*p, rim, theme::withOpacity(palette_.bottom, 0.45), 0.14 * s, {0, 0.09 * s}, scale);
        p->resetTransform();
        p->drawImage(0, 0, rim);
    }
    Blur::drawShadow(*out, rimWithShadow, QColor::fromRgbF(0, 0, 0, 0.35f), 0.03 * s, {0, 0.03 * s}, scale);
    Canvas::lay(*out, rimWithShadow);

    // 2-4. Face, highlight and lower shade.
    const auto face = shape(0);
    QLinearGradient faceFill(tile.topLeft(), tile.bottomLeft());
    faceFill.setColorAt(0, palette_.top);
    faceFill.setColorAt(1, palette_.bottom);
    out->fillPath(face, faceFill);
    QRadialGradient highlight(tile.left() + 0.28 * s, tile.top() + 0.18 * s, 0.75 * s);
    highlight.setColorAt(0, theme::white(m.highlightOpacity()));
    highlight.setColorAt(1, theme::white(0));
    out->fillPath(face, highlight);
    QLinearGradient shade(QPointF(tile.center().x(), tile.top() + 0.55 * s), QPointF(tile.center().x(), tile.bottom()));
    shade.setColorAt(0, QColor::fromRgbF(0, 0, 0, 0));
    shade.setColorAt(1, QColor::fromRgbF(0, 0, 0, static_cast<float>(m.lowerShadeOpacity())));
    out->fillPath(face, shade);

    // 5. The gloss over the upper part of large tiles, added light.
    if (m.gloss()) {
        const double inset = 0.06 * s;
        const QRectF glossRect = tile.adjusted(inset, inset, -inset, -inset);
        QLinearGradient gloss(glossRect.topLeft(),
                              QPointF(glossRect.left(), glossRect.top() + 0.55 * glossRect.height()));
        gloss.setColorAt(0, theme::white(0.35));
        gloss.setColorAt(1, theme::white(0));
        out->save();
        out->setClipRect(QRectF(tile.left(), tile.top(), s, 0.55 * s));
        out->setCompositionMode(QPainter::CompositionMode_Plus);
        out->fillPath(shape(inset), gloss);
        out->restore();
    }

    // 6. The rim line, inside the outline.
    const double line = m.rimLineWidth();
    QLinearGradient rimLine(tile.topLeft(), tile.bottomLeft());
    rimLine.setColorAt(0, theme::white(0.55));
    rimLine.setColorAt(0.5, theme::white(0.08));
    rimLine.setColorAt(1, theme::white(0));
    out->strokePath(shape(line / 2), QPen(QBrush(rimLine), line));

    // 7. The glyph with its shadow, and a light edge above it on large tiles.
    QImage glyphLayer = canvas();
    SymbolArtwork::bundled().draw(*begin(glyphLayer), symbol_.toStdString(), tile.center(), symbolScale_ * s, scale,
                                  Qt::white, theme::white(0.86));
    QImage glyphWithShadow = canvas();
    {
        auto p = begin(glyphWithShadow);
        Blur::drawShadow(*p, glyphLayer, theme::withOpacity(palette_.rim, 0.75), 0.025 * s, {0, 0.02 * s}, scale);
        Canvas::lay(*p, glyphLayer);
    }
    Blur::drawShadow(*out, glyphWithShadow, theme::white(m.glyphTopLightOpacity()), 0, {0, -0.008 * s}, scale);
    Canvas::lay(*out, glyphWithShadow);
    out.reset();
    painter->drawImage(QRectF(0, 0, width(), height()), result);
}

}  // namespace sentora
