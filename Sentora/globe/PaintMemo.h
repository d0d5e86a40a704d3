#pragma once

#include <QBrush>
#include <QImage>
#include <QPainterPath>
#include <QPen>
#include <QPoint>
#include <QTransform>
#include <array>
#include <cstdint>
#include <optional>

#include "globe/RasterBatch.h"
#include "globe/SoftRaster.h"

class QPainter;

namespace sentora {

// Gradient fills and strokes that come back unchanged from frame to frame (the atmosphere, the
// sphere and the rim while the globe turns), kept as the pixels they cover. A shape is kept the
// second time it is asked for, so that shapes that change every frame cost nothing more than
// their drawing; shapes of a few pixels are never kept. Owned by whoever paints the frames; one painter's device at a
// time.
class PaintMemo {
public:
    static constexpr std::size_t capacity = 6;
    static constexpr std::size_t candidates = 8;

    // Fills (or, with a pen, strokes) `path` on `painter`: from the kept pixels when this shape
    // under this transform was drawn before, else by the painter. False when the painter cannot
    // take kept pixels (a transform beyond a scale and a move); the caller then draws it itself.
    // Kept pixels go to `raster` when it draws on the painter's device, else through the painter.
    bool fill(QPainter& painter, const QPainterPath& path, const QBrush& brush, RasterBatch* raster = nullptr);
    bool stroke(QPainter& painter, const QPainterPath& path, const QPen& pen, RasterBatch* raster = nullptr);

    // How many shapes were drawn from kept pixels, and how many were kept.
    std::uint64_t hits = 0;
    std::uint64_t kept = 0;

private:
    struct Shape {
        QPainterPath path;
        std::optional<QPen> pen;  // none: a fill
        QBrush brush;
        QTransform transform;
        std::uint64_t used = 0;  // 0: an empty slot
    };
    struct Kept {
        Shape shape;
        SoftRaster::Sprite pixels;
    };
    bool draw(QPainter& painter, const QPainterPath& path, const std::optional<QPen>& pen, const QBrush& brush,
              RasterBatch* raster);

    std::array<Kept, capacity> kept_;
    std::array<Shape, candidates> seen_;  // asked for once, not kept yet
    std::uint64_t clock_ = 0;
};

}  // namespace sentora
