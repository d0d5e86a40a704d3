#include "kit/TrendLine.h"

#include <QLinearGradient>
#include <QPainter>
#include <algorithm>

#include "kit/Theme.h"

namespace sentora {

std::vector<QPointF> TrendLine::points(std::span<const double> values, double width, double height) {
    const auto n = values.size();
    if (n < 2) return {};
    // Small values stay low: a series below 1 is drawn against a peak of 1.
    const double peak = std::max(*std::ranges::max_element(values), 1.0);
    std::vector<QPointF> result;
    result.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        result.emplace_back(static_cast<double>(i) * width / static_cast<double>(n - 1),
                            height - 1 - 0.9 * height * values[i] / peak);
    }
    return result;
}

QPainterPath TrendLine::smoothPath(std::span<const QPointF> points) {
    QPainterPath path;
    if (points.empty()) return path;
    path.moveTo(points.front());
    for (std::size_t i = 1; i < points.size(); ++i) {
        const QPointF previous = points[i - 1];
        path.quadTo(previous, (previous + points[i]) / 2);
    }
    path.quadTo(points.back(), points.back());
    return path;
}

TrendLine::TrendLine(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    connect(this, &TrendLine::changed, this, [this] { update(); });
}

void TrendLine::setValues(const QList<double>& values) {
    if (values_ == values) return;
    values_ = values;
    Q_EMIT changed();
}

QVariantList TrendLine::valueList() const {
    QVariantList list;
    for (const double value : values_) list.append(value);
    return list;
}

void TrendLine::setValueList(const QVariantList& values) {
    QList<double> numbers;
    numbers.reserve(values.size());
    for (const auto& value : values) numbers.append(value.toDouble());
    setValues(numbers);
}

void TrendLine::setTint(const QColor& tint) {
    if (tint_ == tint) return;
    tint_ = tint;
    Q_EMIT changed();
}

void TrendLine::paint(QPainter* painter) {
    const double w = width();
    const double h = height();
    const auto linePoints = points(values_, w, h);
    painter->setRenderHint(QPainter::Antialiasing);
    if (linePoints.empty()) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(theme::hairline);
        painter->drawRoundedRect(QRectF(0, h / 2 - 0.5, w, 1), 0.5, 0.5);
        return;
    }
    const QPainterPath line = smoothPath(linePoints);
    QPainterPath area = line;
    area.lineTo(w, h);
    area.lineTo(0, h);
    area.closeSubpath();
    QLinearGradient fill(0, 0, 0, h);
    fill.setColorAt(0, theme::withOpacity(tint_, 0.35));
    fill.setColorAt(1, theme::withOpacity(tint_, 0));
    painter->setPen(Qt::NoPen);
    painter->setBrush(fill);
    painter->drawPath(area);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(tint_, lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->drawPath(line);
}

}  // namespace sentora
