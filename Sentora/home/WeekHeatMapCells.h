#pragma once

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <array>
#include <cstdint>
#include <string>

#include "home/WeekHeatMap.h"

namespace sentora {

// The heat map's 7 × 24 cells for its view, row by row from Sunday's first hour: each cell's
// look (tone and opacity, which WeekHeatMapDrawing paints) and tooltip. The view is told only of
// the cells whose look or text changed, so a refresh with the same figures costs it nothing.
class WeekHeatMapCells : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Home's state owns its heat map")

public:
    enum Role { tooltipRole = Qt::UserRole + 1 };

    // The names a tooltip is made of, made once per reading rather than once per cell.
    struct Labels {
        std::array<std::string, 7> weekdays;
        std::array<std::string, 24> hours;

        friend bool operator==(const Labels&, const Labels&) = default;
    };
    // The locale's weekday names and the hour labels on the day of `now`.
    static Labels labels(tolva::Date now, const tolva::Calendar& calendar);

    using QAbstractListModel::QAbstractListModel;

    void show(const WeekHeatMap::Grid& grid, Labels labels);
    const Labels& labels() const { return labels_; }
    // How cell `row` looks.
    WeekHeatMap::Cell look(int row) const;
    // Cell `row`'s tooltip, as its tooltip role gives it; empty for a row the grid does not have.
    Q_INVOKABLE QString tooltip(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    WeekHeatMap::Grid grid_{};
    std::int64_t peak_ = 1;
    Labels labels_;
};

}  // namespace sentora
