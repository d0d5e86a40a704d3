#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QVariantList>
#include <span>
#include <vector>

namespace sentora {

// A sparkline of recent values, oldest first: a rounded line over a soft fill, scaled to the
// largest value, or a faint flat line when there are fewer than two values.
class TrendLine : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // Numbers, as QML arrays hold them.
    Q_PROPERTY(QVariantList values READ valueList WRITE setValueList NOTIFY changed)
    Q_PROPERTY(QColor tint READ tint WRITE setTint NOTIFY changed)

public:
    static constexpr double lineWidth = 1.6;

    // The line's points in a `width` × `height` area, y growing downwards: evenly spread from edge
    // to edge, a value of 0 one point above the bottom and the largest value (at least 1) at nine
    // tenths of the height above that. Fewer than two values give no points.
    static std::vector<QPointF> points(std::span<const double> values, double width, double height);
    // The open line through the first point, the midpoints between neighbours and the last point,
    // bending towards the points between them.
    static QPainterPath smoothPath(std::span<const QPointF> points);

    explicit TrendLine(QQuickItem* parent = nullptr);

    QList<double> values() const { return values_; }
    QColor tint() const { return tint_; }
    void setValues(const QList<double>& values);
    QVariantList valueList() const;
    void setValueList(const QVariantList& values);
    void setTint(const QColor& tint);

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void changed();

private:
    QList<double> values_;
    QColor tint_{124, 58, 237};
};

}  // namespace sentora
