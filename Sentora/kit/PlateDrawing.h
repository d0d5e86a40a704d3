#pragma once

#include <QtQml/qqmlregistration.h>

#include "kit/BandedDrawing.h"

namespace sentora {

// The glass plate's drawing, `margin` larger than the plate on every side for its shadow: the
// shadow, the surface fill and its sheen (`part` "plate"), or the hairline outline that lies
// over the content (`part` "outline"). Only the shadow's reach and the outline's frame are shown.
class PlateDrawing : public BandedDrawing {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY changed)
    Q_PROPERTY(QString part READ part WRITE setPart NOTIFY changed)
    Q_PROPERTY(bool reduceTransparency READ reduceTransparency WRITE setReduceTransparency NOTIFY changed)
    Q_PROPERTY(bool increaseContrast READ increaseContrast WRITE setIncreaseContrast NOTIFY changed)
    Q_PROPERTY(bool snapshotMode READ snapshotMode WRITE setSnapshotMode NOTIFY changed)
    Q_PROPERTY(double margin READ margin CONSTANT)

public:
    explicit PlateDrawing(QQuickItem* parent = nullptr);

    double radius() const { return radius_; }
    QString part() const { return part_; }
    bool reduceTransparency() const { return reduceTransparency_; }
    bool increaseContrast() const { return increaseContrast_; }
    bool snapshotMode() const { return snapshotMode_; }
    static constexpr double margin() { return 30; }

    void setRadius(double radius);
    void setPart(const QString& part);
    void setReduceTransparency(bool on);
    void setIncreaseContrast(bool on);
    void setSnapshotMode(bool on);

    QImage picture() const override;
    std::vector<QRectF> bands() const override;
    // The plate's inside beyond the reach of its corners and of its shadow's edge: the fill, the
    // sheen and the shadow beneath change there from top to bottom only.
    QRectF flatInside() const override;
    QString pictureKey() const override;

Q_SIGNALS:
    void changed();

private:
    void assign(bool& field, bool value);
    QRectF plate() const;

    double radius_ = 20;
    QString part_ = QStringLiteral("plate");
    bool reduceTransparency_ = false;
    bool increaseContrast_ = false;
    bool snapshotMode_ = false;
};

}  // namespace sentora
