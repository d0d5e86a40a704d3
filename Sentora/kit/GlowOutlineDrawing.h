#pragma once

#include <QtQml/qqmlregistration.h>

#include "kit/BandedDrawing.h"

namespace sentora {

// The dark plate behind a glowing control (`part` "plate") or the outline over it (`part`
// "outline"): when `active` a violet gradient line with two glows, otherwise a faint line. The
// item is larger than the plate by `margin` on every side, the room the glows take; only the
// plate, the line's frame and the glows' reach are shown.
class GlowOutlineDrawing : public BandedDrawing {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY changed)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY changed)
    Q_PROPERTY(QString part READ part WRITE setPart NOTIFY changed)
    Q_PROPERTY(double margin READ margin CONSTANT)

public:
    explicit GlowOutlineDrawing(QQuickItem* parent = nullptr);

    double radius() const { return radius_; }
    bool active() const { return active_; }
    QString part() const { return part_; }
    static constexpr double margin() { return 30; }

    void setRadius(double radius);
    void setActive(bool active);
    void setPart(const QString& part);

    QImage picture() const override;
    std::vector<QRectF> bands() const override;
    QString pictureKey() const override;

Q_SIGNALS:
    void changed();

private:
    QRectF plate() const;

    double radius_ = 12;
    bool active_ = false;
    QString part_ = QStringLiteral("outline");
};

}  // namespace sentora
