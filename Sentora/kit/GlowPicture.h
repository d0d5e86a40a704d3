#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QImage>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QUrl>

namespace sentora {

// A picture (`source`: "image://mascot/<name>" or an image file; without one, a disc of `fill`)
// over the glow that Qt Quick's Glow effect gives it, over the shadow that DropShadow casts of
// both. Drawn once per size and look: as layered effects each would keep render targets and
// compiled shaders of its own, which a software GL stack holds in the process's memory. The
// picture is fitted into the item less `margin` on every side, the room the glow and shadow
// take, and centred. `glowInFrame` cuts the glow at the picture's frame, as an effect's layer
// does when a shadow is cast from it. Without `effects` (the software renderer draws none) only
// the picture.
class GlowPicture : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source MEMBER source_ NOTIFY changed)
    Q_PROPERTY(QColor fill MEMBER fill_ NOTIFY changed)
    Q_PROPERTY(QColor glowColor MEMBER glowColor_ NOTIFY changed)
    Q_PROPERTY(double glowRadius MEMBER glowRadius_ NOTIFY changed)
    Q_PROPERTY(double glowSpread MEMBER glowSpread_ NOTIFY changed)
    Q_PROPERTY(bool glowInFrame MEMBER glowInFrame_ NOTIFY changed)
    Q_PROPERTY(QColor shadowColor MEMBER shadowColor_ NOTIFY changed)
    Q_PROPERTY(double shadowRadius MEMBER shadowRadius_ NOTIFY changed)
    Q_PROPERTY(QPointF shadowOffset MEMBER shadowOffset_ NOTIFY changed)
    Q_PROPERTY(bool effects MEMBER effects_ NOTIFY changed)
    Q_PROPERTY(double margin READ margin NOTIFY changed)

public:
    explicit GlowPicture(QQuickItem* parent = nullptr);

    // Points on every side of the picture's frame that the glow and the shadow reach into.
    double margin() const;

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void changed();

private:
    // The picture fitted into `frame` (points), on a clear image of the item's pixels.
    QImage pictureLayer(const QRectF& frame, double scale) const;

    QUrl source_;
    QColor fill_ = Qt::transparent;
    QColor glowColor_ = Qt::transparent;
    double glowRadius_ = 0;
    double glowSpread_ = 0.5;
    bool glowInFrame_ = false;
    QColor shadowColor_ = Qt::transparent;
    double shadowRadius_ = 0;
    QPointF shadowOffset_;
    bool effects_ = true;
};

}  // namespace sentora
