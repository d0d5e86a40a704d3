/*
 * Paints a site's logo or a program's icon as a Qt Quick item, with an optional shadow. A change
 * of source, or news from the store, runs a refresh that fetches the picture again and schedules a
 * repaint; a change of shape only repaints. Painting goes straight to the item without a shadow,
 * and through offscreen images with one.
 */
#include "logos/LogoImage.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "kit/Blur.h"
#include "kit/Canvas.h"

namespace sentora {

LogoImage::LogoImage(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    connect(this, &LogoImage::changed, this, &LogoImage::refresh);
    connect(this, &LogoImage::shapeChanged, this, [this] { update(); });
}

// Rounded up to whole points, so a reach of 4.2 gives a margin of 5. Zero also tells paint to skip
// the offscreen images.
double LogoImage::margin() const {
    if (shadowColor_.alpha() == 0) return 0;
    return std::ceil(Blur::dropShadowReach(shadowRadius_, shadowOffset_));
}

void LogoImage::setStore(LogoStore* store) {
    if (store_ == store) return;
    // Without this, the former store's signals would go on refreshing the item.
    disconnect(logosConnection_);
    store_ = store;
    if (store_) logosConnection_ = connect(store_, &LogoStore::logosChanged, this, &LogoImage::refresh);
    Q_EMIT changed();
}

void LogoImage::setDomain(const QString& domain) {
    if (domain_ == domain) return;
    domain_ = domain;
    Q_EMIT changed();
}

void LogoImage::setAppPath(const QString& path) {
    if (appPath_ == path) return;
    appPath_ = path;
    Q_EMIT changed();
}

void LogoImage::setPadding(qreal padding) {
    if (padding_ == padding) return;
    padding_ = padding;
    Q_EMIT shapeChanged();
}

void LogoImage::setRound(bool round) {
    if (round_ == round) return;
    round_ = round;
    Q_EMIT shapeChanged();
}

// Both pictures are cleared first, so at most one is set afterwards. A domain takes precedence
// even if its logo is missing: the program icon is no fallback.
void LogoImage::refresh() {
    logo_ = {};
    icon_ = {};
    if (store_ && !domain_.isEmpty()) {
        logo_ = store_->logo(domain_);
    } else if (store_ && !appPath_.isEmpty()) {
        icon_ = store_->appIcon(appPath_.toStdString());
    }
    const bool available = !logo_.isNull() || !icon_.isNull();
    if (available != available_) {
        available_ = available;
        Q_EMIT availableChanged();
    }
    update();
}

void LogoImage::paint(QPainter* painter) {
    const double edge = margin();
    // With a margin of 5, a 60 by 60 item leaves 50 by 50 at (5, 5); an 8 by 8 item leaves nothing
    // and is not drawn.
    const QRectF area = QRectF(0, 0, width(), height()).adjusted(edge, edge, -edge, -edge);
    if (area.isEmpty()) return;
    if (edge == 0) {
        paintLogo(*painter, area);
        return;
    }
    const double scale = Canvas::scaleOf(*this);
    // The logo gets an image of its own because the shadow is made from its finished, clipped
    // pixels; it is then laid over that shadow.
    QImage logo = Canvas::blank(*this);
    paintLogo(*Canvas::painter(logo, scale), area);
    QImage result = Canvas::blank(*this);
    {
        const auto out = Canvas::painter(result, scale);
        Blur::drawDropShadow(*out, logo, shadowColor_, shadowRadius_, shadowOffset_, scale);
        Canvas::lay(*out, logo);
    }
    painter->drawImage(QRectF(0, 0, width(), height()), result);
}

void LogoImage::paintLogo(QPainter& painter, const QRectF& area) const {
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (round_) {
        // The clip follows the area before padding, and applies to logos and icons alike.
        QPainterPath circle;
        circle.addEllipse(area);
        painter.setClipPath(circle);
    }
    if (!logo_.isNull()) {
        const QRectF box = area.adjusted(padding_, padding_, -padding_, -padding_);
        painter.drawImage(fittedRect(logo_.size(), box), logo_);
    } else if (!icon_.isNull()) {
        // Padding does not apply to icons, whose area is widened to whole coordinates.
        icon_.paint(&painter, area.toAlignedRect());
    }
}

// A 200 by 100 picture in a 50 by 50 box at the origin becomes 50 by 25 at (0, 12.5). An empty
// picture or box has no proportions to keep, so the box comes back unchanged.
QRectF fittedRect(QSizeF picture, QRectF box) {
    if (picture.isEmpty() || box.isEmpty()) return box;
    const QSizeF fitted = picture.scaled(box.size(), Qt::KeepAspectRatio);
    QRectF rect({}, fitted);
    rect.moveCenter(box.center());
    return rect;
}

}  // namespace sentora
