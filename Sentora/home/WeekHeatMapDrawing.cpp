/*
 * Paints the heat map's cells into a single image. A change in the cells, the metrics or the
 * item's width leads to redraw, and picture then asks the model for each cell's look and cellRect
 * for its place. The model is observed but not owned.
 */
#include "home/WeekHeatMapDrawing.h"

#include <QPainter>
#include <algorithm>

#include "kit/Canvas.h"
#include "kit/DrawingBands.h"
#include "kit/Theme.h"

namespace sentora {
namespace {

constexpr int hoursPerDay = 24;

QColor colour(const WeekHeatMap::Cell& cell) {
    switch (cell.tone) {
        case WeekHeatMap::Cell::Tone::empty: return theme::white(cell.opacity);
        case WeekHeatMap::Cell::Tone::accent: return theme::withOpacity(theme::accent, cell.opacity);
        case WeekHeatMap::Cell::Tone::accentSoft: return theme::withOpacity(theme::accentSoft, cell.opacity);
    }
    return Qt::transparent;
}

}  // namespace

// The setters and a change of width all emit metricsChanged, so this one connection repaints for
// each of them.
WeekHeatMapDrawing::WeekHeatMapDrawing(QQuickItem* parent) : BandedDrawing(parent) {
    connect(this, &WeekHeatMapDrawing::metricsChanged, this, [this] { redraw(); });
}

void WeekHeatMapDrawing::setCells(WeekHeatMapCells* cells) {
    if (cells_ == cells) return;
    // Without this the former model would go on triggering repaints. The null signal and slot
    // match every connection from it to this item.
    if (cells_) disconnect(cells_, nullptr, this, nullptr);
    cells_ = cells;
    if (cells) {
        connect(cells, &QAbstractItemModel::dataChanged, this, [this] { redraw(); });
        connect(cells, &QAbstractItemModel::modelReset, this, [this] { redraw(); });
    }
    Q_EMIT cellsChanged();
    redraw();
}

void WeekHeatMapDrawing::setCellHeight(double height) { assign(cellHeight_, height); }
void WeekHeatMapDrawing::setSpacing(double spacing) { assign(spacing_, spacing); }
void WeekHeatMapDrawing::setRadius(double radius) { assign(radius_, radius); }

// An unchanged value emits nothing, which spares a repaint when a binding is evaluated again to
// the same number.
void WeekHeatMapDrawing::assign(double& field, double value) {
    if (field == value) return;
    field = value;
    Q_EMIT metricsChanged();
}

void WeekHeatMapDrawing::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    BandedDrawing::geometryChange(newGeometry, oldGeometry);
    // Cell width depends on the item's width alone; the height of a cell is set separately, so a
    // change of height does not alter the metrics.
    if (newGeometry.width() != oldGeometry.width()) Q_EMIT metricsChanged();
}

// 24 cells have 23 gaps between them: at a width of 741 and a spacing of 3 each cell gets (741 -
// 69) / 24 = 28. Below a width of 117 the minimum of 2 applies and the row runs past the item's
// edge.
double WeekHeatMapDrawing::cellWidth() const {
    return std::max(2.0, (width() - (hoursPerDay - 1) * spacing_) / hoursPerDay);
}

// The integer division gives the weekday row and the remainder the hour column: index 30 is row 1,
// column 6.
QRectF WeekHeatMapDrawing::cellRect(int index) const {
    const double width = cellWidth();
    return {(index % hoursPerDay) * (width + spacing_), (index / hoursPerDay) * (cellHeight_ + spacing_), width,
            cellHeight_};
}

QImage WeekHeatMapDrawing::picture() const {
    // The guarded pointer turns null when the model is destroyed, so the cells are tested at each
    // painting.
    if (!cells_ || width() <= 0 || height() <= 0) return {};
    QImage result = Canvas::blank(*this);
    const auto painter = Canvas::painter(result, Canvas::scaleOf(*this));
    painter->setPen(Qt::NoPen);
    for (int index = 0; index < cells_->rowCount(); ++index) {
        painter->setBrush(colour(cells_->look(index)));
        painter->drawRoundedRect(cellRect(index), radius_, radius_);
    }
    return result;
}

// The whole item is one band, so the cells are not split over several.
std::vector<QRectF> WeekHeatMapDrawing::bands() const {
    return {DrawingBands::wholePixels(QRectF(0, 0, width(), height()), Canvas::scaleOf(*this))};
}

}  // namespace sentora
