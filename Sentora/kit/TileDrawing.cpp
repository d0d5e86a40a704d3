/*
 * Paints an app-icon tile as a stack of layers, back to front, into an offscreen image that is
 * then drawn onto the item. Setters emit one shared signal when a value really changes, and that
 * signal updates the implicit size and asks for a repaint. The layer functions share a constant
 * description of the tile and take their offsets as fractions of its size, so the drawing scales
 * as a whole. Rim and glyph are first drawn into images of their own, because a shadow is made
 * from a finished image.
 */
#include "kit/TileDrawing.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <cmath>
#include <memory>
#include <string>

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

// One tile as its layers paint it: its measures, its square within the item, and the item's
// canvas for the layers that are blurred before they are laid down.
struct TileCanvas {
    // A reference is enough because the struct lives only within one paint call.
    const QQuickItem& item;
    TileMeasures m;
    QRectF tile;
    double scale;  // device pixels per point
    bool circle;

    double s() const { return m.size; }
    QImage layer() const { return Canvas::blank(item); }
    std::unique_ptr<QPainter> painter(QImage& image) const { return Canvas::painter(image, scale); }
    // The inset shrinks the rectangle but leaves the corner radius as it is.
    QPainterPath shape(double inset) const {
        return outline(tile.adjusted(inset, inset, -inset, -inset), circle, m.cornerRadius());
    }
};

// 1. The rim below the face, and its two shadows.
void paintRim(QPainter& out, const TileCanvas& t, const IconPalette& palette) {
    const double s = t.s();
    QImage rim = t.layer();
    // The temporary painter ends with this statement, so the image is complete before a shadow is
    // made from it. The face later covers all of the rim but the part showing below.
    t.painter(rim)->fillPath(t.shape(0).translated(0, t.m.rimDepth() * s), palette.rim);
    // Rim and coloured shadow are flattened together here, so the black shadow further down is
    // cast by both.
    QImage rimWithShadow = t.layer();
    {
        auto p = t.painter(rimWithShadow);
        Blur::drawShadow(*p, rim, theme::withOpacity(palette.bottom, 0.45), 0.14 * s, {0, 0.09 * s}, t.scale);
        // The rim image is already in device pixels, so the painter's scale is dropped before it
        // is copied across.
        p->resetTransform();
        p->drawImage(0, 0, rim);
    }
    Blur::drawShadow(out, rimWithShadow, QColor::fromRgbF(0, 0, 0, 0.35f), 0.03 * s, {0, 0.03 * s}, t.scale);
    Canvas::lay(out, rimWithShadow);
}

// 2-4. Face, highlight and lower shade.
void paintFace(QPainter& out, const TileCanvas& t, const IconPalette& palette) {
    const double s = t.s();
    const QRectF& tile = t.tile;
    const auto face = t.shape(0);
    QLinearGradient faceFill(tile.topLeft(), tile.bottomLeft());
    faceFill.setColorAt(0, palette.top);
    faceFill.setColorAt(1, palette.bottom);
    out.fillPath(face, faceFill);
    // On a 100 point tile the light is centred 28 points from the left and 18 from the top, and
    // fades out at a radius of 75.
    QRadialGradient highlight(tile.left() + 0.28 * s, tile.top() + 0.18 * s, 0.75 * s);
    highlight.setColorAt(0, theme::white(t.m.highlightOpacity()));
    highlight.setColorAt(1, theme::white(0));
    out.fillPath(face, highlight);
    // Above its starting point the gradient pads with full transparency, so the whole face can be
    // filled without a clip.
    QLinearGradient shade(QPointF(tile.center().x(), tile.top() + 0.55 * s), QPointF(tile.center().x(), tile.bottom()));
    shade.setColorAt(0, QColor::fromRgbF(0, 0, 0, 0));
    shade.setColorAt(1, QColor::fromRgbF(0, 0, 0, static_cast<float>(t.m.lowerShadeOpacity())));
    out.fillPath(face, shade);
}

// 5. The gloss over the upper part of large tiles, added light.
void paintGloss(QPainter& out, const TileCanvas& t) {
    const double s = t.s();
    const QRectF& tile = t.tile;
    const double inset = 0.06 * s;
    const QRectF glossRect = tile.adjusted(inset, inset, -inset, -inset);
    // On a 100 point tile the inset is 6 and the fade ends at 6 + 0.55 * 88 = 54.4, just above the
    // clip edge at 55, so the clip leaves no visible cut.
    QLinearGradient gloss(glossRect.topLeft(), QPointF(glossRect.left(), glossRect.top() + 0.55 * glossRect.height()));
    gloss.setColorAt(0, theme::white(0.35));
    gloss.setColorAt(1, theme::white(0));
    // Save and restore keep the clip and the additive mode from reaching the layers painted next.
    out.save();
    out.setClipRect(QRectF(tile.left(), tile.top(), s, 0.55 * s));
    out.setCompositionMode(QPainter::CompositionMode_Plus);
    out.fillPath(t.shape(inset), gloss);
    out.restore();
}

// 6. The rim line, inside the outline.
void paintRimLine(QPainter& out, const TileCanvas& t) {
    const double line = t.m.rimLineWidth();
    QLinearGradient rimLine(t.tile.topLeft(), t.tile.bottomLeft());
    rimLine.setColorAt(0, theme::white(0.55));
    rimLine.setColorAt(0.5, theme::white(0.08));
    rimLine.setColorAt(1, theme::white(0));
    out.strokePath(t.shape(line / 2), QPen(QBrush(rimLine), line));
}

// 7. The glyph with its shadow, and a light edge above it on large tiles.
void paintGlyph(QPainter& out, const TileCanvas& t, const IconPalette& palette, const std::string& symbol,
                double symbolScale) {
    const double s = t.s();
    QImage glyphLayer = t.layer();
    SymbolArtwork::bundled().draw(*t.painter(glyphLayer), symbol, t.tile.center(), symbolScale * s, t.scale, Qt::white,
                                  theme::white(0.86));
    QImage glyphWithShadow = t.layer();
    {
        auto p = t.painter(glyphWithShadow);
        Blur::drawShadow(*p, glyphLayer, theme::withOpacity(palette.rim, 0.75), 0.025 * s, {0, 0.02 * s}, t.scale);
        Canvas::lay(*p, glyphLayer);
    }
    // The offset points up, 0.8 points on a 100 point tile. This copy goes down before the glyph,
    // which then covers most of it.
    Blur::drawShadow(out, glyphWithShadow, theme::white(t.m.glyphTopLightOpacity()), 0, {0, -0.008 * s}, t.scale);
    Canvas::lay(out, glyphWithShadow);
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
    // Returning early on an equal value avoids a needless repaint.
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
    // The margin counts on both sides: a size of 44 has a margin of 13.2 and an implicit width of
    // 70.4.
    setImplicitWidth(size_ + 2 * margin());
    setImplicitHeight(measures.viewHeight() + 2 * margin());
    update();
}

void TileDrawing::paint(QPainter* painter) {
    if (size_ <= 0) return;
    QImage result = Canvas::blank(*this);
    if (result.isNull()) return;
    const TileCanvas tile{.item = *this,
                          .m = TileMeasures{size_},
                          .tile = QRectF(margin(), margin(), size_, size_),
                          .scale = Canvas::scaleOf(*this),
                          .circle = circle_};
    {
        // The painter is confined to this block so that it has ended before the image is drawn
        // below. The calls run back to front, and each later layer relies on covering the earlier
        // ones.
        auto out = tile.painter(result);
        paintRim(*out, tile, palette_);
        paintFace(*out, tile, palette_);
        if (tile.m.gloss()) paintGloss(*out, tile);
        paintRimLine(*out, tile);
        paintGlyph(*out, tile, palette_, symbol_.toStdString(), symbolScale_);
    }
    painter->drawImage(QRectF(0, 0, width(), height()), result);
}

}  // namespace sentora
