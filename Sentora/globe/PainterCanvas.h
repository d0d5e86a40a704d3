#pragma once

#include <QPainter>
#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "globe/GlobeCanvas.h"
#include "globe/RasterBatch.h"
#include "globe/SoftRaster.h"

namespace sentora {

class PaintMemo;

// The globe's canvas on a QPainter that draws in points. On an image of its own pixels it draws
// circles and plain polylines itself (SoftRaster) and takes gradient shapes that do not change
// from `memo`; everything else, and every shape drawn inside a clip path, goes through the
// painter. Its own shapes wait in a batch until the painter draws or the canvas goes, and are
// then drawn together.
class PainterCanvas final : public GlobeCanvas {
public:
    // Without `scratch` everything goes through the painter. `scratch` and `memo` outlive the
    // canvas and may serve many frames.
    explicit PainterCanvas(QPainter& painter, SoftRaster::Scratch* scratch = nullptr, PaintMemo* memo = nullptr);
    ~PainterCanvas() override;
    PainterCanvas(const PainterCanvas&) = delete;
    PainterCanvas& operator=(const PainterCanvas&) = delete;

    // GlobeCanvas
    void save() override;
    void restore() override;
    void multiplyOpacity(double factor) override { painter_.setOpacity(painter_.opacity() * factor); }
    void clip(const QPainterPath& path) override;
    void fill(const QPainterPath& path, const QBrush& brush) override;
    void stroke(const QPainterPath& path, const QPen& pen) override;
    void strokeTwice(const QPainterPath& path, const QPen& under, const QPen& over) override;
    void strokeLineTwice(std::span<const std::optional<QPointF>> points, const QPen& under, const QPen& over) override;
    void drawImage(const QRectF& target, const QImage& image) override;
    void drawText(const QPointF& center, const QString& text, const QFont& font, const QColor& color) override;
    QSizeF measureText(const QString& text, const QFont& font) override;
    // The shapes of the layers before are drawn by a helper thread while this one works out the
    // next layer's, when the helper is free.
    void beginLayer(GlobeLayer layer) override;
    void fillCircle(QPointF centre, double radius, const QBrush& brush) override;
    void fillCircles(std::span<const Circle> circles, const QBrush& brush) override;
    void strokeCircle(QPointF centre, double radius, const QPen& pen) override;

private:
    // The device's pixels with the scale from points to them, while nothing stands in the way of
    // drawing them directly: an image of premultiplied pixels, a plain scale and move, no clip path.
    struct Pixels {
        QTransform transform;
        double scale;
        double opacity;
        QPointF map(QPointF point) const { return transform.map(point); }
    };
    std::optional<Pixels> pixels();
    // A pen the raster strokes with itself: one colour with the painter's opacity, round ends,
    // solid or dashed; its width and dashes in pixels.
    struct Line {
        QRgb colour;
        double width;
        std::vector<double> dashes;
    };
    static std::optional<Line> line(const QPen& pen, const Pixels& target);
    // Hands each polyline of `path`, in pixels, to `strokeOne`; false, handing none, when the path
    // is empty or has curves.
    bool strokeLines(const QPainterPath& path, const Pixels& target,
                     const std::function<void(std::span<const QPointF>)>& strokeOne);
    // A line over its glow as the raster strokes them in one pass: both pens its own, the upper
    // no wider, with the same dashes; else none.
    static std::optional<std::pair<Line, Line>> linePair(const QPen& under, const QPen& over, const Pixels& target);
    // A polyline in pixels stroked with such a pair.
    void strokePair(std::span<const QPointF> points, const std::pair<Line, Line>& lines);
    // Draws the batches' shapes, before the painter draws over them.
    void flush();
    SoftRaster raster() const { return SoftRaster(*image_, deviceClip_, *scratch_); }
    // A solid colour with the painter's opacity, or none for any other brush.
    static std::optional<QRgb> solid(const QBrush& brush);

    QPainter& painter_;
    SoftRaster::Scratch* scratch_;
    PaintMemo* memo_;
    QImage* image_ = nullptr;  // the device, when it is an image the raster can draw on
    QRect deviceClip_;         // the painter's own clip rectangle, in pixels
    int clipPaths_ = 0;        // clip paths in force
    std::vector<int> savedClipPaths_;
    std::vector<QPointF> points_;         // a polyline's points in pixels, kept to spare allocations
    std::vector<RasterBatch::Dot> dots_;  // circles in pixels, the same
    RasterBatch batches_[2];
    RasterBatch* batch_ = &batches_[0];    // what is kept now
    RasterBatch* drawing_ = &batches_[1];  // what was kept before, perhaps drawn by a helper now
};

}  // namespace sentora
