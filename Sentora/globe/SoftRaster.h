#pragma once

#include <QImage>
#include <QPointF>
#include <QRect>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace sentora {

// Draws the globe's many small shapes straight into the pixels of a premultiplied 32-bit image:
// anti-aliased discs, rings and thick polylines with round ends, composited source-over. A
// frame holds hundreds of these; through a painter each costs a path, a stroker and a hand-off
// to the raster engine's threads, here only the pixels it covers. Coordinates are the image's
// pixels. A polyline covers each pixel once however its pieces overlap, as a stroke does.
class SoftRaster {
public:
    // What a polyline's coverage is gathered in before it is blended; kept between shapes and
    // frames so that drawing allocates nothing once it has grown to the image's size.
    struct Scratch {
        std::vector<std::uint8_t> coverage;      // a byte a pixel, zero outside a shape being drawn
        std::vector<std::uint8_t> overCoverage;  // the same, of a line drawn over the line in `coverage`
        std::vector<int> rowStart;               // per row, the span a shape touched
        std::vector<int> rowEnd;
        std::vector<QPointF> points;  // a polyline with its needless points left out
        std::vector<std::uint8_t> keep;
        std::vector<std::pair<std::size_t, std::size_t>> pending;
        // Pixels blended by the batches drawn with it: what a frame costs, for the figures.
        std::uint64_t blended = 0;
    };
    // One straight piece of a thick line with its round ends, in the image's pixels, and the
    // rows it may touch.
    struct Piece {
        QPointF a;
        double ux = 1, uy = 0;  // unit direction from a to the other end
        double length = 0;
        double radius = 0;
        int top = 0;
        int bottom = -1;
        // The next piece starts where this one ends, so its round end there is left to that
        // piece's: every pixel of it is at least as near the next piece.
        bool joined = false;

        Piece(QPointF from, QPointF to, double halfWidth);
        void joinNext();
    };
    // What a line of a width and colour is drawn with: the colour premultiplied at the opacity that
    // shows (0: nothing to draw) and the half width its pieces take.
    struct Ink {
        std::uint32_t colour = 0;
        double half = 0;
    };
    // A ramp of one colour's opacity, padded beyond its ends: linear from `from` to `to`, or
    // radial, out from `from` to the distance of `to`.
    struct Ramp {
        QPointF from;
        QPointF to;
        double opacityFrom = 1;
        double opacityTo = 1;
        bool radial = false;
    };

    // A picture of premultiplied pixels placed with its top left at `at` (the image's pixels),
    // with the stretches of each of its rows that hold ink, so that drawing it skips the rest
    // and copies what is opaque.
    class Sprite {
    public:
        Sprite() = default;
        Sprite(QImage pixels, QPoint at);

        bool isNull() const { return pixels_.isNull(); }
        const QImage& pixels() const { return pixels_; }
        QPoint at() const { return at_; }

        // The rows it covers, in the image's pixels.
        int top() const { return at_.y(); }
        int bottom() const { return at_.y() + pixels_.height() - 1; }

    private:
        friend class SoftRaster;
        struct Run {
            int y;
            int first;
            int last;
            bool opaque;
        };
        QImage pixels_;
        QPoint at_;
        // Shared between copies: a sprite waiting to be drawn costs no copy of its runs.
        std::shared_ptr<const std::vector<Run>> runs_;
    };

    // Draws on `image`, which must be Format_ARGB32_Premultiplied, inside `clip` (pixels).
    SoftRaster(QImage& image, QRect clip, Scratch& scratch);
    // The same pixels and scratch inside a part of the clip. Rasters on rows apart may draw at
    // once on threads of their own: neither touches the other's rows of the image or scratch.
    SoftRaster within(QRect part) const;

    static bool canDrawOn(const QImage& image);
    // Each channel of a premultiplied pixel times `a` / 255, rounded to the nearest (exact for 0
    // and 255).
    static constexpr std::uint32_t byteMul(std::uint32_t x, std::uint32_t a) {
        std::uint32_t t = (x & 0xff00ff) * a + 0x800080;
        t = ((t + ((t >> 8) & 0xff00ff)) >> 8) & 0xff00ff;
        x = ((x >> 8) & 0xff00ff) * a + 0x800080;
        x = (x + ((x >> 8) & 0xff00ff)) & 0xff00ff00;
        return x | t;
    }
    QRect clip() const { return clip_; }
    // The pixels it has blended so far.
    std::uint64_t blended() const { return blended_; }
    qsizetype bytesPerLine() const { return bytesPerLine_; }

    // `colour` is a straight (not premultiplied) colour with its alpha.
    void fillDisc(QPointF centre, double radius, QRgb colour);
    // A disc in `colour` whose opacity follows `ramp` (times the colour's own alpha).
    void fillDisc(QPointF centre, double radius, QRgb colour, const Ramp& ramp);
    // The circle of `radius` drawn `width` wide.
    void strokeCircle(QPointF centre, double radius, double width, QRgb colour);
    // The sprite at `opacity`, source over.
    void drawSprite(const Sprite& sprite, double opacity);
    // Round ends and joins. `dashes` alternates lengths on and off, starting on; empty: solid.
    void strokePolyline(std::span<const QPointF> points, double width, QRgb colour, std::span<const double> dashes);

    // A polyline made ready for `fillPieces`: its pieces are appended to `pieces`, and the colour
    // they take comes back premultiplied (0: nothing to draw).
    static std::uint32_t outline(std::span<const QPointF> points, double width, QRgb colour,
                                 std::span<const double> dashes, Scratch& scratch, std::vector<Piece>& pieces);
    static Ink inkOf(double width, QRgb colour);
    // Pieces drawn as one shape: each pixel once, as much as the piece that covers it most. With
    // `over`, a line no wider along the same pieces is then drawn over it the same way: the
    // pixels of the two drawn one after the other, for one working out of the distances.
    void fillPieces(std::span<const Piece> pieces, std::uint32_t premultipliedColour, const Ink& over);
    void fillPieces(std::span<const Piece> pieces, std::uint32_t premultipliedColour) {
        fillPieces(pieces, premultipliedColour, Ink{});
    }

private:
    SoftRaster(const SoftRaster& whole, QRect part);
    // The points that keep the line within a fifth of a pixel of where it was: an arc's dozens
    // of points are a handful of straight runs at the size of a screen.
    static std::span<const QPointF> simplified(std::span<const QPointF> points, Scratch& scratch);
    template <bool Over>
    void addPiece(const Piece& piece, double overOuter);
    void blendCoverage(std::uint32_t premultiplied, std::uint32_t overPremultiplied);

    // Rows of the image's pixels; QImage::scanLine would ask on every row whether to copy it.
    std::uint32_t* row(int y) const { return reinterpret_cast<std::uint32_t*>(bits_ + y * bytesPerLine_); }

    std::uint8_t* bits_;
    qsizetype bytesPerLine_;
    std::size_t width_;  // pixels in a row of the image and of the scratch's coverage
    QRect clip_;
    Scratch& scratch_;
    std::uint64_t blended_ = 0;
    int touchedTop_ = 0;
    int touchedBottom_ = -1;
};

}  // namespace sentora
