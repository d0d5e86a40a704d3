#pragma once

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QPen>
#include <QRectF>
#include <QString>
#include <array>
#include <optional>
#include <span>

#include "foundation/RawValue.h"

namespace sentora {

// The parts of a globe frame, in the order they are drawn.
enum class GlobeLayer {
    atmosphere,
    sphere,
    land,
    night,
    rim,
    ring,
    arcs,
    endMarkers,
    pins,
    moons,
    captureBadges,
    home,
    markers,
    ringCaption,
    ringLabel,
};

// What the globe draws on, in points: fills, strokes, clips, images and text. The screen's
// canvas paints pixels; the tests' canvas records each call.
class GlobeCanvas {
public:
    struct Circle {
        QPointF centre;
        double radius = 0;
    };

    virtual ~GlobeCanvas() = default;

    // Opacity and clip as they are now come back at the matching `restore`.
    virtual void save() = 0;
    virtual void restore() = 0;
    // Everything drawn until the matching `restore` is this much more transparent.
    virtual void multiplyOpacity(double factor) = 0;
    virtual void clip(const QPainterPath& path) = 0;
    virtual void fill(const QPainterPath& path, const QBrush& brush) = 0;
    // Widths and dash lengths are in points: a dash pattern is in units of the pen's width, as Qt
    // reads it.
    virtual void stroke(const QPainterPath& path, const QPen& pen) = 0;
    virtual void drawImage(const QRectF& target, const QImage& image) = 0;
    // One line of text centred on `center`.
    virtual void drawText(const QPointF& center, const QString& text, const QFont& font, const QColor& color) = 0;
    // The width and height `text` takes in `font`.
    virtual QSizeF measureText(const QString& text, const QFont& font) = 0;
    // Names the part drawn next; a canvas of pixels has no use for it.
    virtual void beginLayer(GlobeLayer) {}

    // Circles, which a canvas of pixels may draw without paths. Circles given together may be
    // blended one by one: where two overlap, the overlap shows both.
    virtual void fillCircle(QPointF centre, double radius, const QBrush& brush) {
        fill(circlePath(centre, radius), brush);
    }
    virtual void fillCircles(std::span<const Circle> circles, const QBrush& brush);
    // `path` stroked with `under` and then with `over`, as a line over its glow; a canvas of pixels
    // may work out both at once.
    virtual void strokeTwice(const QPainterPath& path, const QPen& under, const QPen& over) {
        stroke(path, under);
        stroke(path, over);
    }
    virtual void strokeCircle(QPointF centre, double radius, const QPen& pen) {
        stroke(circlePath(centre, radius), pen);
    }
    // The line through `points`, broken where a point is none, stroked as `strokeTwice` strokes
    // its path; a canvas of pixels may take the points without a path.
    virtual void strokeLineTwice(std::span<const std::optional<QPointF>> points, const QPen& under, const QPen& over) {
        strokeTwice(pathThrough(points), under, over);
    }

    static QPainterPath pathThrough(std::span<const std::optional<QPointF>> points) {
        QPainterPath path;
        bool drawing = false;
        for (const auto& point : points) {
            if (point && drawing) {
                path.lineTo(*point);
            } else if (point) {
                path.moveTo(*point);
            }
            drawing = point.has_value();
        }
        return path;
    }

    static QPainterPath circlePath(QPointF centre, double radius) {
        QPainterPath path;
        path.addEllipse(centre, radius, radius);
        return path;
    }
};

inline void GlobeCanvas::fillCircles(std::span<const Circle> circles, const QBrush& brush) {
    if (circles.empty()) return;
    QPainterPath path;
    for (const Circle& circle : circles) path.addEllipse(circle.centre, circle.radius, circle.radius);
    fill(path, brush);
}

// Saves the canvas's state and gives it back at the end of the scope.
class CanvasState {
public:
    explicit CanvasState(GlobeCanvas& canvas) : canvas_(canvas) { canvas_.save(); }
    ~CanvasState() { canvas_.restore(); }
    CanvasState(const CanvasState&) = delete;
    CanvasState& operator=(const CanvasState&) = delete;

private:
    GlobeCanvas& canvas_;
};

// A colour at an opacity.
inline QColor faded(QColor colour, double opacity) {
    colour.setAlphaF(static_cast<float>(colour.alphaF() * opacity));
    return colour;
}

}  // namespace sentora

template <>
inline constexpr auto tolva::enumCases<sentora::GlobeLayer> = std::to_array<tolva::EnumCase<sentora::GlobeLayer>>({
    {sentora::GlobeLayer::atmosphere, "atmosphere"},
    {sentora::GlobeLayer::sphere, "sphere"},
    {sentora::GlobeLayer::land, "land"},
    {sentora::GlobeLayer::night, "night"},
    {sentora::GlobeLayer::rim, "rim"},
    {sentora::GlobeLayer::ring, "ring"},
    {sentora::GlobeLayer::arcs, "arcs"},
    {sentora::GlobeLayer::endMarkers, "endMarkers"},
    {sentora::GlobeLayer::pins, "pins"},
    {sentora::GlobeLayer::moons, "moons"},
    {sentora::GlobeLayer::captureBadges, "captureBadges"},
    {sentora::GlobeLayer::home, "home"},
    {sentora::GlobeLayer::markers, "markers"},
    {sentora::GlobeLayer::ringCaption, "ringCaption"},
    {sentora::GlobeLayer::ringLabel, "ringLabel"},
});
