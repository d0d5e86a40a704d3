#pragma once

#include <QtQml/qqmlregistration.h>
#include <QPointer>

#include "home/WeekHeatMapCells.h"
#include "kit/BandedDrawing.h"

namespace sentora {

// The heat map's 7 × 24 cells painted as one picture, row by row from Sunday's first hour, each
// `cellHeight` high and as wide as 24 of them fit across with `spacing` between: one texture to
// draw where 168 rounded rectangles each cost the renderer a node of its own on every frame.
// Painted again when a cell's look changes.
class WeekHeatMapDrawing : public BandedDrawing {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(sentora::WeekHeatMapCells* cells READ cells WRITE setCells NOTIFY cellsChanged)
    Q_PROPERTY(double cellHeight READ cellHeight WRITE setCellHeight NOTIFY metricsChanged)
    Q_PROPERTY(double spacing READ spacing WRITE setSpacing NOTIFY metricsChanged)
    Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY metricsChanged)
    Q_PROPERTY(double cellWidth READ cellWidth NOTIFY metricsChanged)

public:
    explicit WeekHeatMapDrawing(QQuickItem* parent = nullptr);

    WeekHeatMapCells* cells() const { return cells_; }
    void setCells(WeekHeatMapCells* cells);
    double cellHeight() const { return cellHeight_; }
    void setCellHeight(double height);
    double spacing() const { return spacing_; }
    void setSpacing(double spacing);
    double radius() const { return radius_; }
    void setRadius(double radius);

    // As many cells as fit across with their spacing, never under 2 points wide.
    double cellWidth() const;
    // Where cell `index` lies.
    QRectF cellRect(int index) const;

    QImage picture() const override;
    std::vector<QRectF> bands() const override;

Q_SIGNALS:
    void cellsChanged();
    void metricsChanged();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void assign(double& field, double value);

    QPointer<WeekHeatMapCells> cells_;
    double cellHeight_ = 14;
    double spacing_ = 3;
    double radius_ = 3;
};

}  // namespace sentora
