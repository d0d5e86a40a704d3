/*
 * Draws a list of values as a line, with an optional faded area below it. A setter that really
 * changes something emits `changed`, which the constructor ties to update(); Qt then calls
 * paint(), where points() turns the values into item coordinates.
 */
#include "controlcenter/Sparkline.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace sentora {

std::vector<QPointF> Sparkline::points(std::span<const double> values, double width, double height) {
    // A single value would make the step a division by zero.
    if (values.size() < 2) return {};
    const double step = width / static_cast<double>(values.size() - 1);
    std::vector<QPointF> result;
    result.reserve(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        // y grows downwards, so the value is flipped. At height 40, a value of 1 gives y = 1, 0.5
        // gives 20 and 0 gives 39.
        result.emplace_back(static_cast<double>(i) * step, (1 - values[i]) * height * 0.95 + 1);
    }
    return result;
}

Sparkline::Sparkline(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    connect(this, &Sparkline::changed, this, [this] { update(); });
}

QVariantList Sparkline::valueList() const {
    QVariantList list;
    for (double value : values_) list.append(value);
    return list;
}

void Sparkline::setValueList(const QVariantList& values) {
    std::vector<double> read;
    read.reserve(static_cast<std::size_t>(values.size()));
    for (const auto& value : values) read.push_back(value.toDouble());
    // Compared after conversion, so setting an equal list again causes no repaint.
    if (read == values_) return;
    values_ = std::move(read);
    Q_EMIT changed();
}

void Sparkline::setColor(const QColor& color) {
    if (color == color_) return;
    color_ = color;
    Q_EMIT changed();
}

void Sparkline::setFill(bool fill) {
    if (fill == fill_) return;
    fill_ = fill;
    Q_EMIT changed();
}

void Sparkline::paint(QPainter* painter) {
    const auto line = points(values_, width(), height());
    if (line.empty()) return;
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath path(line.front());
    for (std::size_t i = 1; i < line.size(); ++i) path.lineTo(line[i]);
    if (fill_) {
        // A copy, because the stroke below must follow the line alone and not the area's sides and
        // base.
        QPainterPath area = path;
        area.lineTo(width(), height());
        area.lineTo(0, height());
        area.closeSubpath();
        QLinearGradient fade(0, 0, 0, height());
        QColor top = color_;
        top.setAlphaF(0.45f);
        QColor bottom = color_;
        bottom.setAlphaF(0);
        fade.setColorAt(0, top);
        fade.setColorAt(1, bottom);
        painter->fillPath(area, fade);
    }
    painter->strokePath(path, QPen(color_, lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

}  // namespace sentora
