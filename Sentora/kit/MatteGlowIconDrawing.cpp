/*
 * Paints a symbol on a dark tile, fading between a dim and a glowing look. Setters go through
 * `assign`, whose `changed` signal updates the implicit size and requests a repaint. `paint` then
 * stacks the tile's shadows, the tile and the glyph in one offscreen image, and draws that image
 * into the item.
 */
#include "kit/MatteGlowIconDrawing.h"

#include <QLinearGradient>
#include <QPainter>

#include "kit/Blur.h"
#include "kit/Canvas.h"
#include "kit/ContinuousCorners.h"
#include "kit/SymbolArtwork.h"
#include "kit/Theme.h"

namespace sentora {
namespace {

using theme::white;
using theme::withOpacity;

// Emits `changed` only for a value that differs, so setting the same value again costs no repaint.
template <class T>
void assign(MatteGlowIconDrawing& item, T& field, const T& value) {
    if (field == value) return;
    field = value;
    Q_EMIT item.changed();
}

}  // namespace

MatteGlowIconDrawing::MatteGlowIconDrawing(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    // At size 36 the margin is 18, so the item asks for 72 by 72. The constructor calls this once
    // itself, as no `changed` has been emitted yet.
    const auto takeRoom = [this] {
        setImplicitWidth(size_ + 2 * margin());
        setImplicitHeight(size_ + 2 * margin());
    };
    takeRoom();
    connect(this, &MatteGlowIconDrawing::changed, this, [this, takeRoom] {
        takeRoom();
        update();
    });
}

void MatteGlowIconDrawing::setSymbol(const QString& symbol) { assign(*this, symbol_, symbol); }
void MatteGlowIconDrawing::setColor(const GlowColor& color) { assign(*this, color_, color); }
void MatteGlowIconDrawing::setSize(double size) { assign(*this, size_, size); }
// Clamped before the comparison: 1.4 on an item already at 1 changes nothing.
void MatteGlowIconDrawing::setLit(double lit) { assign(*this, lit_, std::clamp(lit, 0.0, 1.0)); }
void MatteGlowIconDrawing::setReduceTransparency(bool on) { assign(*this, reduceTransparency_, on); }

// The tile and its border, a 1-point line inside the edge that is brightest at the top and gone
// by the middle.
QImage MatteGlowIconDrawing::tile(double scale) const {
    const double s = size_;
    QImage layer = Canvas::blank(*this);
    const auto p = Canvas::painter(layer, scale);
    const QRectF square(margin(), margin(), s, s);
    p->setPen(Qt::NoPen);
    p->setBrush(tileFill);
    p->drawPath(ContinuousCorners::path(square, cornerRadius(s)));
    QLinearGradient edge(square.topLeft(), QPointF(square.left(), square.center().y()));
    edge.setColorAt(0, white(0.16));
    edge.setColorAt(1, white(0));
    p->setBrush(Qt::NoBrush);
    p->setPen(QPen(QBrush(edge), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    // Half a point of inset keeps the 1-point stroke within the tile, and the radius shrinks by
    // the same half to stay parallel to the edge.
    p->drawPath(ContinuousCorners::path(square.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius(s) - 0.5));
    return layer;
}

QImage MatteGlowIconDrawing::glyph(double scale) const {
    QImage layer = Canvas::blank(*this);
    SymbolArtwork::bundled().draw(*Canvas::painter(layer, scale), symbol_.toStdString(),
                                  QPointF(margin() + size_ / 2, margin() + size_ / 2), 0.44 * size_, scale, color_.top,
                                  color_.bottom);
    return layer;
}

void MatteGlowIconDrawing::paint(QPainter* painter) {
    const double s = size_;
    QImage result = Canvas::blank(*this);
    if (s <= 0 || result.isNull()) return;
    const double scale = Canvas::scaleOf(*this);
    const QPointF drop(0, 0.05 * s);
    const auto out = Canvas::painter(result, scale);

    const QImage plate = tile(scale);
    if (lit_ > 0) Blur::drawShadow(*out, plate, withOpacity(color_.top, 0.22 * lit_), 0.22 * s, drop, scale);
    Blur::drawShadow(*out, plate, QColor::fromRgbF(0, 0, 0, shadowOpacity(reduceTransparency_)), 0.12 * s, drop, scale);
    // Laid after both shadows, the opaque plate hides the parts of them that fall beneath it.
    Canvas::lay(*out, plate);

    const QImage lit = glyph(scale);
    // The two looks cross-fade: at 0.25 the dim glyph is laid at 0.75 and the glowing one at 0.25.
    // At either end only one is built.
    if (lit_ < 1) {
        // Dim: the glyph's coverage in faint white.
        QImage dim = lit;
        // Painting detaches `dim` from the image it shares with `lit`, which the glow below still
        // needs in its own colours.
        QPainter tint(&dim);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(dim.rect(), white(0.28));
        tint.end();
        Canvas::lay(*out, dim, 1 - lit_);
    }
    if (lit_ > 0) {
        // The glow is put together at full strength in its own layer, so that `lit_` fades it as
        // one picture.
        QImage glowing = Canvas::blank(*this);
        {
            const auto p = Canvas::painter(glowing, scale);
            Canvas::lay(*p, Blur::blurred(lit, 0.16 * s, scale), 0.9);
            Blur::drawShadow(*p, lit, withOpacity(color_.bottom, 0.55), 0.16 * s, {0, 0}, scale);
            Blur::drawShadow(*p, lit, withOpacity(color_.top, 0.85), 0.06 * s, {0, 0}, scale);
            Canvas::lay(*p, lit);
        }
        Canvas::lay(*out, glowing, lit_);
    }
    out->end();
    painter->drawImage(QRectF(0, 0, width(), height()), result);
}

}  // namespace sentora
