/*
 * Offers the week's grid to a view as a flat list of 168 rows, where row / 24 is the weekday and
 * row % 24 the hour. show replaces the grid, its peak and the labels together and announces what
 * changed; look and tooltip work their answers out from those three on demand. Only the tooltip is
 * a model role; the look is read by calling look directly.
 */
#include "home/WeekHeatMapCells.h"

#include <optional>

namespace sentora {

namespace {

constexpr int hoursPerDay = 24;
constexpr int cellCount = 7 * hoursPerDay;

std::int64_t valueAt(const WeekHeatMap::Grid& grid, int row) {
    return grid[static_cast<std::size_t>(row / hoursPerDay)][static_cast<std::size_t>(row % hoursPerDay)];
}

}  // namespace

WeekHeatMapCells::Labels WeekHeatMapCells::labels(tolva::Date now, const tolva::Calendar& calendar) {
    Labels labels;
    for (int row = 0; row < 7; ++row) labels.weekdays[static_cast<std::size_t>(row)] = WeekHeatMap::weekdayName(row);
    for (int hour = 0; hour < hoursPerDay; ++hour)
        labels.hours[static_cast<std::size_t>(hour)] = WeekHeatMap::hourLabel(hour, now, calendar);
    return labels;
}

// Each value is compared under its own peak, as a new peak can reshade a cell whose bytes stayed
// the same: 50 goes from opacity 0.6 to 0.4 when the peak rises from 100 to 200.
void WeekHeatMapCells::show(const WeekHeatMap::Grid& grid, Labels labels) {
    const auto peak = WeekHeatMap::peak(grid);
    const bool relabelled = labels != labels_;
    std::optional<int> first;
    int last = 0;
    for (int row = 0; row < cellCount; ++row) {
        const auto before = valueAt(grid_, row);
        const auto after = valueAt(grid, row);
        // A new value changes the tooltip even where the look stays.
        if (relabelled || before != after || WeekHeatMap::cell(before, peak_) != WeekHeatMap::cell(after, peak)) {
            if (!first) first = row;
            last = row;
        }
    }
    // The new state is stored before the signal, because receivers read the cells back while
    // handling it. One range spans the first to the last change, so unchanged cells between them
    // are included.
    grid_ = grid;
    peak_ = peak;
    labels_ = std::move(labels);
    if (first) Q_EMIT dataChanged(index(*first), index(last));
}

WeekHeatMap::Cell WeekHeatMapCells::look(int row) const { return WeekHeatMap::cell(valueAt(grid_, row), peak_); }

// A flat list has no children, so a valid parent has no rows.
int WeekHeatMapCells::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : cellCount; }

QVariant WeekHeatMapCells::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    if (role != tooltipRole) return {};
    return tooltip(index.row());
}

QString WeekHeatMapCells::tooltip(int row) const {
    // QML can call this with any number, so the row is checked here too and not only in data.
    if (row < 0 || row >= rowCount()) return {};
    return QString::fromStdString(WeekHeatMap::tooltip(labels_.weekdays[static_cast<std::size_t>(row / hoursPerDay)],
                                                       labels_.hours[static_cast<std::size_t>(row % hoursPerDay)],
                                                       valueAt(grid_, row)));
}

QHash<int, QByteArray> WeekHeatMapCells::roleNames() const { return {{tooltipRole, "tooltip"}}; }

}  // namespace sentora
