#include "logos/LogoImage.h"

#include <QPainter>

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
    if (!logo_.isNull()) {
        painter->drawImage(area, logo_);
    } else if (!icon_.isNull()) {
        icon_.paint(painter, area.toAlignedRect());
    }
}

}  // namespace sentora
