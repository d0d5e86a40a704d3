/*
 * Builds its image in layers, each on a clear image of the item's own pixels: the picture or disc,
 * then that over its glow, then the pair over its drop shadow. paint() gets the frame from
 * margin(), has pictureLayer() fill it and hands the finished stack to the painter in one draw. A
 * property change emits changed(), which asks for a repaint.
 */
#include "kit/GlowPicture.h"

#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "kit/Blur.h"
#include "kit/Canvas.h"
#include "kit/MascotArt.h"

namespace sentora {
namespace {

constexpr auto mascotPrefix = "image://mascot/";

// A file or resource address as QImageReader names it.
QString readablePath(const QUrl& url) {
    // "qrc:/a/b.png" becomes ":/a/b.png", the form in which QImageReader opens resources.
    if (url.scheme() == QLatin1String("qrc")) return QLatin1Char(':') + url.path();
    return url.isLocalFile() ? url.toLocalFile() : url.toString();
}

}  // namespace

GlowPicture::GlowPicture(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    connect(this, &GlowPicture::changed, this, [this] { update(); });
}

double GlowPicture::margin() const {
    const bool glows = effects_ && glowColor_.alpha() > 0;
    const bool shadows = effects_ && shadowColor_.alpha() > 0;
    // A glow cut at the frame never leaves it, so it asks for no room outside.
    const double glow = glows && !glowInFrame_ ? glowRadius_ : 0;
    const double shadow = shadows ? Blur::dropShadowReach(shadowRadius_, shadowOffset_) : 0;
    // The larger reach counts, not the sum, rounded up to whole points: a glow of 12 and a shadow
    // reach of 17.3 give 18.
    return std::ceil(std::max(glow, shadow));
}

QImage GlowPicture::pictureLayer(const QRectF& frame, double scale) const {
    QImage layer = Canvas::blank(*this);
    const auto painter = Canvas::painter(layer, scale);
    const QString address = source_.toString();
    if (address.isEmpty()) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(fill_);
        painter->drawEllipse(frame);
        return layer;
    }
    QImage picture;
    if (address.startsWith(QLatin1String(mascotPrefix))) {
        const auto name = address.mid(static_cast<int>(std::strlen(mascotPrefix))).toStdString();
        // The edge is in pixels: a frame of 40 by 60 points at scale 1.5 asks for a 60-pixel
        // square.
        picture =
            MascotArt::picture(name, static_cast<int>(std::ceil(std::min(frame.width(), frame.height()) * scale)));
    } else {
        QImageReader reader(readablePath(source_));
        // Decodes straight to the pixels the picture will cover: 200 by 100 in a 50 by 50 frame at
        // scale 2 is read as 100 by 50.
        const QSizeF fitted = QSizeF(reader.size()).scaled(frame.size() * scale, Qt::KeepAspectRatio);
        reader.setScaledSize(fitted.toSize());
        picture = reader.read();
    }
    // A file that could not be read leaves the layer clear.
    if (picture.isNull()) return layer;
    const QSizeF size = QSizeF(picture.size()).scaled(frame.size(), Qt::KeepAspectRatio);
    painter->drawImage(QRectF(frame.center() - QPointF(size.width() / 2, size.height() / 2), size), picture);
    return layer;
}

void GlowPicture::paint(QPainter* painter) {
    const double edge = margin();
    const QRectF frame = QRectF(0, 0, width(), height()).adjusted(edge, edge, -edge, -edge);
    if (frame.isEmpty()) return;
    const double scale = Canvas::scaleOf(*this);
    const QImage picture = pictureLayer(frame, scale);
    QImage lit = Canvas::blank(*this);
    {
        const auto out = Canvas::painter(lit, scale);
        if (effects_ && glowColor_.alpha() > 0) {
            if (glowInFrame_) out->setClipRect(frame);
            Canvas::lay(*out, Blur::gaussianGlow(picture, glowColor_, glowRadius_, glowSpread_, scale));
            // The clip is for the glow alone; the picture laid next is drawn without it.
            out->setClipping(false);
        }
        Canvas::lay(*out, picture);
    }
    QImage result = Canvas::blank(*this);
    {
        const auto out = Canvas::painter(result, scale);
        if (effects_) Blur::drawDropShadow(*out, lit, shadowColor_, shadowRadius_, shadowOffset_, scale);
        Canvas::lay(*out, lit);
    }
    painter->drawImage(QRectF(0, 0, width(), height()), result);
}

}  // namespace sentora
