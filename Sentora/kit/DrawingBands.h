#pragma once

#include <QRectF>
#include <vector>

// Where a kit drawing can hold colour. A software renderer shades every pixel that a texture's
// quad covers on every frame, transparent or not, so a drawing shows its picture only in these
// bands and leaves out the clear inside of a frame or the empty room round a plate. Bands lie on
// whole pixels at `scale` pixels per point and never overlap: a pixel shaded twice would blend
// its colour twice.
namespace sentora::DrawingBands {

// `rect` grown outwards to whole pixels.
QRectF wholePixels(const QRectF& rect, double scale);

// The parts of `outer` that a line or glow along the edge of `plate` can colour: the corner
// blocks reaching `corner` into the plate and strips reaching `edge` into it along each side.
// Where the plate has no inside left clear, `outer` whole.
std::vector<QRectF> frame(const QRectF& outer, const QRectF& plate, double corner, double edge, double scale);

// `whole` less `holes` (which may overlap each other), as rectangles that do not overlap.
std::vector<QRectF> without(const QRectF& whole, const std::vector<QRectF>& holes);

}  // namespace sentora::DrawingBands
