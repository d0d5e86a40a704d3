#include "kit/GlassIconDrawing.h"

#include <QConicalGradient>
#include <QLinearGradient>
#include <QRadialGradient>

#include "kit/Blur.h"
#include "kit/Canvas.h"
#include "kit/RecentPictures.h"
#include "kit/SymbolArtwork.h"
#include "kit/Theme.h"

namespace sentora {
namespace {

using theme::white;
using theme::withOpacity;

// The translucent base stands for a thin blurring material: a faint light over what lies behind.
const QColor thinMaterial = white(0.12);
constexpr double materialOpacity = 0.6;

// A 46-point icon at one pixel a point takes 34 kB.
constexpr qsizetype recentPictureBytes = 512 * 1024;

}  // namespace

GlassIconDrawing::GlassIconDrawing(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    const auto takeRoom = [this] {
        setImplicitWidth(size_ + 2 * margin());
        setImplicitHeight(size_ + 2 * margin());
    };
    takeRoom();
    connect(this, &GlassIconDrawing::changed, this, [this, takeRoom] {
        takeRoom();
        update();
    });
}

void GlassIconDrawing::setSymbol(const QString& symbol) {
    if (symbol_ == symbol) return;
    symbol_ = symbol;
    Q_EMIT changed();
}
void GlassIconDrawing::setSize(double size) {
    if (size_ == size) return;
    size_ = size;
    Q_EMIT changed();
}
void GlassIconDrawing::setTint(const QColor& tint) {
    if (tint_ == tint) return;
    tint_ = tint;
    Q_EMIT changed();
}
void GlassIconDrawing::setSolid(bool solid) {
    if (solid_ == solid) return;
    solid_ = solid;
    Q_EMIT changed();
}

void GlassIconDrawing::paintBubble(QPainter& p, const QRectF& disc) const {
    const double s = size_;
    const QPointF centre = disc.center();
    p.setPen(Qt::NoPen);
    // Base.
    p.setBrush(solid_ ? theme::iconShade : withOpacity(thinMaterial, thinMaterial.alphaF() * materialOpacity));
    p.drawEllipse(disc);
    // Wash, top to bottom.
    QLinearGradient wash(disc.topLeft(), disc.bottomLeft());
    wash.setColorAt(0, withOpacity(tint_, 0.30));
    wash.setColorAt(0.5, withOpacity(tint_, 0.08));
    wash.setColorAt(1, white(0.04));
    p.setBrush(wash);
    p.drawEllipse(disc);
    // Glow from below.
    QRadialGradient underGlow(QPointF(disc.left() + 0.5 * s, disc.top() + 0.75 * s), 0.55 * s);
    underGlow.setColorAt(0, withOpacity(tint_, 0.45));
    underGlow.setColorAt(1, withOpacity(tint_, 0));
    p.setBrush(underGlow);
    p.drawEllipse(disc);
    // Highlight above the centre.
    const QRectF highlight(centre.x() - 0.31 * s, centre.y() - 0.24 * s - 0.17 * s, 0.62 * s, 0.34 * s);
    QLinearGradient shine(highlight.topLeft(), highlight.bottomLeft());
    shine.setColorAt(0, white(0.55));
    shine.setColorAt(1, white(0));
    p.setBrush(shine);
    p.drawEllipse(highlight);
    // Rim inside the edge, once round clockwise from 45° above the trailing side; Qt's conical
    // gradient turns the other way, so its stops run backwards.
    const double line = rimWidth(s);
    QConicalGradient rim(centre, 45);
    const QColor stops[] = {white(0.75), withOpacity(tint_, 0.35), white(0.15), withOpacity(tint_, 0.6), white(0.75)};
    for (int index = 0; index < 5; ++index) rim.setColorAt(1.0 - index / 4.0, stops[index]);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QBrush(rim), line));
    p.drawEllipse(disc.adjusted(line / 2, line / 2, -line / 2, -line / 2));
}

QImage GlassIconDrawing::picture() const {
    const double s = size_;
    QImage icon = Canvas::blank(*this);
    if (s <= 0 || icon.isNull()) return {};
    const double scale = Canvas::scaleOf(*this);
    const QRectF disc(margin(), margin(), s, s);
    {
        const auto p = Canvas::painter(icon, scale);
        paintBubble(*p, disc);
        QImage glyph = Canvas::blank(*this);
        SymbolArtwork::bundled().draw(*Canvas::painter(glyph, scale), symbol_.toStdString(), disc.center(), 0.42 * s,
                                      scale, Qt::white, white(0.78));
        Blur::drawShadow(*p, glyph, withOpacity(tint_, 0.6), 0.08 * s, {0, 0}, scale);
        Canvas::lay(*p, glyph);
    }
    QImage result = Canvas::blank(*this);
    const auto out = Canvas::painter(result, scale);
    Blur::drawShadow(*out, icon, withOpacity(tint_, 0.28), 0.22 * s, {0, 0.06 * s}, scale);
    Canvas::lay(*out, icon);
    out->end();
    return result;
}

QString GlassIconDrawing::pictureKey() const {
    const auto exact = [](double value) { return QString::number(value, 'g', 17); };
    return symbol_ + u'|' + exact(size_) + u'|' + tint_.name(QColor::HexArgb) + u'|' + QString::number(int(solid_)) +
           u'|' + exact(width()) + u'x' + exact(height()) + u'@' + exact(Canvas::scaleOf(*this));
}

void GlassIconDrawing::paint(QPainter* painter) {
    // Painted on the render thread while the scene waits: the icons a list's rows bring in as
    // it scrolls are mostly alike, and each would otherwise blur its bubble and glyph again.
    thread_local RecentPictures recent(recentPictureBytes);
    const QString key = pictureKey();
    auto result = recent.find(key);
    if (!result) {
        result = picture();
        recent.add(key, *result);
    }
    if (!result->isNull()) painter->drawImage(QRectF(0, 0, width(), height()), *result);
}

}  // namespace sentora
