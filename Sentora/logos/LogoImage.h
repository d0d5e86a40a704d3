#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QPointF>
#include <QPointer>
#include <QQuickPaintedItem>

#include "logos/LogoStore.h"

namespace sentora {

// A picture from the logo store: the logo of a site's `domain`, or the icon of the program at
// `appPath` when no domain is given. Draws nothing until the logo is at hand, and redraws when it
// arrives. A logo keeps its proportions inside the item less `padding`; a `round` item clips what
// it draws to the circle of its bounds. With a `shadowColor` it casts the shadow Qt Quick's
// DropShadow would (`shadowRadius`, `shadowOffset`), painted with the logo: the effect would keep
// render targets and blur pipelines of its own. The logo then sits inside the item less `margin`
// on every side, the room the shadow takes.
class LogoImage : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(sentora::LogoStore* store READ store WRITE setStore NOTIFY changed)
    Q_PROPERTY(QString domain READ domain WRITE setDomain NOTIFY changed)
    Q_PROPERTY(QString appPath READ appPath WRITE setAppPath NOTIFY changed)
    Q_PROPERTY(bool available READ available NOTIFY availableChanged)
    Q_PROPERTY(qreal padding READ padding WRITE setPadding NOTIFY shapeChanged)
    Q_PROPERTY(bool round READ round WRITE setRound NOTIFY shapeChanged)
    Q_PROPERTY(QColor shadowColor MEMBER shadowColor_ NOTIFY shapeChanged)
    Q_PROPERTY(double shadowRadius MEMBER shadowRadius_ NOTIFY shapeChanged)
    Q_PROPERTY(QPointF shadowOffset MEMBER shadowOffset_ NOTIFY shapeChanged)
    Q_PROPERTY(double margin READ margin NOTIFY shapeChanged)

public:
    explicit LogoImage(QQuickItem* parent = nullptr);

    LogoStore* store() const { return store_; }
    QString domain() const { return domain_; }
    QString appPath() const { return appPath_; }
    // Whether there is a picture to draw.
    bool available() const { return available_; }
    qreal padding() const { return padding_; }
    bool round() const { return round_; }
    // Points on every side of the logo that its shadow reaches into; 0 without a shadow.
    double margin() const;

    void setStore(LogoStore* store);
    void setDomain(const QString& domain);
    void setAppPath(const QString& path);
    void setPadding(qreal padding);
    void setRound(bool round);

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void changed();
    void availableChanged();
    void shapeChanged();

private:
    void refresh();
    // The logo, clipped and fitted as the item says, in `area` (points).
    void paintLogo(QPainter& painter, const QRectF& area) const;

    QPointer<LogoStore> store_;
    QMetaObject::Connection logosConnection_;
    QString domain_;
    QString appPath_;
    QImage logo_;
    QIcon icon_;
    bool available_ = false;
    qreal padding_ = 0;
    bool round_ = false;
    QColor shadowColor_ = Qt::transparent;
    double shadowRadius_ = 0;
    QPointF shadowOffset_;
};

// The largest rectangle of `picture`'s proportions inside `box`, centred in it.
QRectF fittedRect(QSizeF picture, QRectF box);

}  // namespace sentora
