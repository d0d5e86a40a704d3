#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QList>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QVariantList>
#include <span>
#include <vector>

namespace sentora {

// A small line chart of values between 0 (bottom) and 1 (top), drawn straight from point to
// point, optionally over a fill that fades downwards.
class Sparkline : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList values READ valueList WRITE setValueList NOTIFY changed)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    Q_PROPERTY(bool fill READ fill WRITE setFill NOTIFY changed)

public:
    static constexpr double lineWidth = 1.4;

    // Evenly spread from edge to edge; 1 sits one point below the top and 0 at 0.95 of the
    // height plus one. Fewer than two values give no points.
    static std::vector<QPointF> points(std::span<const double> values, double width, double height);

    explicit Sparkline(QQuickItem* parent = nullptr);

    QVariantList valueList() const;
    void setValueList(const QVariantList& values);
    QColor color() const { return color_; }
    void setColor(const QColor& color);
    bool fill() const { return fill_; }
    void setFill(bool fill);

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void changed();

private:
    std::vector<double> values_;
    QColor color_{Qt::white};
    bool fill_ = false;
};

}  // namespace sentora
