#include "logos/LogoImage.h"

#include <QPainter>
#include <QPainterPath>

namespace sentora {

LogoImage::LogoImage(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    connect(this, &LogoImage::changed, this, &LogoImage::refresh);
}

void LogoImage::setStore(LogoStore* store) {
    if (store_ == store) return;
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
    update();
}

void LogoImage::setRound(bool round) {
    if (round_ == round) return;
    round_ = round;
    Q_EMIT shapeChanged();
    update();
}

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
    const QRectF area(0, 0, width(), height());
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    if (round_) {
        QPainterPath circle;
        circle.addEllipse(area);
        painter->setClipPath(circle);
    }
    if (!logo_.isNull()) {
        const QRectF box = area.adjusted(padding_, padding_, -padding_, -padding_);
        painter->drawImage(fittedRect(logo_.size(), box), logo_);
    } else if (!icon_.isNull()) {
        icon_.paint(painter, area.toAlignedRect());
    }
}

QRectF fittedRect(QSizeF picture, QRectF box) {
    if (picture.isEmpty() || box.isEmpty()) return box;
    const QSizeF fitted = picture.scaled(box.size(), Qt::KeepAspectRatio);
    QRectF rect({}, fitted);
    rect.moveCenter(box.center());
    return rect;
}

}  // namespace sentora
