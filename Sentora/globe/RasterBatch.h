#pragma once

#include <QImage>
#include <QPointF>
#include <QRect>
#include <cstdint>
#include <memory>
#include <span>
#include <variant>
#include <vector>

#include "globe/SoftRaster.h"

namespace sentora {

// Shapes for a SoftRaster kept in the order given and drawn together by `draw`, a band of rows
// at a time: a band's pixels stay in the cache while every shape over it is drawn, instead of
// each shape's rows being fetched from memory again, and two threads share the bands. The
// pixels are those the shapes drawn one by one give. Coordinates are the image's pixels.
class RasterBatch {
public:
    RasterBatch();
    // A drawing under way is finished first.
    ~RasterBatch();
    // A helper thread may be drawing it.
    RasterBatch(const RasterBatch&) = delete;
    RasterBatch& operator=(const RasterBatch&) = delete;

    // As SoftRaster's own. `scratch` serves to ready the line; it is free again on return.
    void fillDisc(QPointF centre, double radius, QRgb colour);
    // Discs of one colour, blended one by one in the order given: kept as one shape.
    struct Dot {
        QPointF centre;
        double radius;
    };
    void fillDiscs(std::span<const Dot> dots, QRgb colour);
    void fillDisc(QPointF centre, double radius, QRgb colour, const SoftRaster::Ramp& ramp);
    void strokeCircle(QPointF centre, double radius, double width, QRgb colour);
    void drawSprite(const SoftRaster::Sprite& sprite, double opacity);
    void strokePolyline(std::span<const QPointF> points, double width, QRgb colour, std::span<const double> dashes,
                        SoftRaster::Scratch& scratch);
    // The polyline stroked `width` wide in `colour`, then `overWidth` (no wider) in `overColour`,
    // with the same dashes: a line over its glow, drawn in one pass.
    void strokePolylineTwice(std::span<const QPointF> points, double width, QRgb colour, double overWidth,
                             QRgb overColour, std::span<const double> dashes, SoftRaster::Scratch& scratch);

    bool empty() const { return shapes_.empty(); }
    // Draws what was kept on `raster`'s pixels inside its clip, then forgets it. Gives the
    // pixels blended.
    std::uint64_t draw(const SoftRaster& raster);
    // Draws what was kept as `draw` does, on a helper thread while this one goes on when there is
    // enough to draw, else at once. Nothing may be kept, and nothing else drawn on the image,
    // until `finish`: that draws here what the helper has not begun, waits for it and gives the
    // pixels blended (0 when nothing was started).
    void start(const SoftRaster& raster);
    std::uint64_t finish();
    // Whether `finish` would not wait: nothing started, or every band drawn.
    bool done() const;

private:
    struct Disc {
        QPointF centre;
        double radius;
        QRgb colour;
    };
    struct Discs {
        std::size_t first;  // its dots in `dots_`
        std::size_t count;
        QRgb colour;
    };
    struct ShadedDisc {
        QPointF centre;
        double radius;
        QRgb colour;
        SoftRaster::Ramp ramp;
    };
    struct Circle {
        QPointF centre;
        double radius;
        double width;
        QRgb colour;
    };
    struct Picture {
        SoftRaster::Sprite sprite;
        double opacity;
    };
    struct Line {
        std::size_t first;  // its pieces in `pieces_`
        std::size_t count;
        std::uint32_t colour;  // premultiplied
        SoftRaster::Ink over;  // a line drawn over it along the same pieces, if any
    };
    struct Shape {
        int top;  // the rows it may touch
        int bottom;
        std::variant<Disc, Discs, ShadedDisc, Circle, Picture, Line> what;
    };
    // The bands of a drawing under way, taken in turn by the threads that draw them.
    struct Drawing;
    void add(double top, double bottom, std::variant<Disc, Discs, ShadedDisc, Circle, Picture, Line> what);
    void drawBand(SoftRaster& band) const;
    // Readies a drawing of what was kept; false when there is nothing to draw.
    bool begin(const SoftRaster& raster);
    // Draws bands until none is left, adding the pixels blended to `pixels`.
    void drawBands(std::uint64_t& pixels);
    // Starts a helper thread on the bands when there is enough to draw; false without one.
    bool share();

    std::vector<Shape> shapes_;
    std::vector<SoftRaster::Piece> pieces_;
    std::vector<Dot> dots_;
    double area_ = 0;  // the pixels the shapes' boxes hold, to judge whether a second thread pays
    std::unique_ptr<Drawing> drawing_;
    std::uint64_t blendedNow_ = 0;  // by a `start` that drew it all at once
};

}  // namespace sentora
