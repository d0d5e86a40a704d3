#pragma once

#include <QImage>
#include <QPointF>
#include <cstdint>
#include <vector>

#include "globe/GlobeCanvas.h"
#include "globe/SoftRaster.h"

namespace sentora {

// The floor under a globe frame's own drawing. Drawn on as the frame is, it keeps the discs,
// rings and lines the frame draws (the land's dots, the arcs over their glow, the markers and
// pins, and its gradient shapes in one colour), the lines cut into the very pieces the frame cuts
// them into. `draw` then measures each of their pixels and blends it straight into the image, a
// band of rows at a time on two threads, with nothing batched, gathered or merged: a pixel under
// two pieces of one line takes both. The still gradient discs (atmosphere, sphere) are put as the
// frame puts back their kept pixels, without measuring; text and pictures are left out. So it does
// the frame's coverage work the plainest tight way.
class GlobeCoverageFloor final : public GlobeCanvas {
public:
    // `scale`: pixels a point.
    explicit GlobeCoverageFloor(double scale) : scale_(scale) {}

    // Gives the pixels measured.
    std::uint64_t draw(QImage& image) const;

    // GlobeCanvas
    void save() override { opacities_.push_back(opacity_); }
    void restore() override;
    void multiplyOpacity(double factor) override { opacity_ *= factor; }
    void clip(const QPainterPath&) override {}
    void fill(const QPainterPath& path, const QBrush& brush) override;
    void stroke(const QPainterPath& path, const QPen& pen) override;
    void strokeTwice(const QPainterPath& path, const QPen& under, const QPen& over) override;
    void drawImage(const QRectF&, const QImage&) override {}
    void drawText(const QPointF&, const QString&, const QFont&, const QColor&) override {}
    QSizeF measureText(const QString& text, const QFont& font) override;
    void fillCircle(QPointF centre, double radius, const QBrush& brush) override;
    void fillCircles(std::span<const Circle> circles, const QBrush& brush) override;
    void strokeCircle(QPointF centre, double radius, const QPen& pen) override;

    struct Disc {
        QPointF centre;
        double outer;  // radius and half a pixel
        std::uint32_t colour;
        // Where a gradient fades out: pixels p with (p − from)·towards ≥ 1 are not drawn.
        QPointF from;
        QPointF towards;
        bool kept;  // put without measuring, as the frame puts back pixels it kept
    };
    struct Ring {
        QPointF centre;
        double radius;
        double outer;  // half the width and half a pixel
        std::uint32_t colour;
    };
    struct Line {
        std::size_t first;  // its pieces
        std::size_t count;
        std::uint32_t colour;
        std::uint32_t overColour;  // 0: none
        double overOuter;
    };
    struct Shape {
        int top;
        int bottom;
        enum class Kind { disc, ring, line } kind;
        std::size_t index;
    };

private:
    void addLine(const QPainterPath& path, const QPen& under, const QPen* over);
    // A brush's colour at the opacity in force, straight; a gradient's first stop stands for it.
    QRgb colourOf(const QBrush& brush) const;

    double scale_;
    double opacity_ = 1;
    std::vector<double> opacities_;
    std::vector<Shape> shapes_;
    std::vector<Disc> discs_;
    std::vector<Ring> rings_;
    std::vector<Line> lines_;
    std::vector<SoftRaster::Piece> pieces_;
    SoftRaster::Scratch scratch_;  // for cutting lines into pieces
};

}  // namespace sentora
