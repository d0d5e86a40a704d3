#pragma once

#include <QPainterPath>
#include <QRectF>

// Rounded rectangles with continuous (smooth) corners: the curvature grows from the straight
// edge into the corner instead of jumping to a circle's, so each corner starts about 1.53 radii
// from the rectangle's corner.
namespace sentora::ContinuousCorners {

// How far from the rectangle's corner the curve of a corner of this radius begins.
inline constexpr double reach = 1.52866483;

// A radius of 0 or less gives the plain rectangle. Where the corners would overlap (a radius
// near half the shorter side) they become circular arcs of at most half that side.
QPainterPath path(const QRectF& rect, double radius);
// The path a line `width` wide follows to lie just inside the rounded rectangle's edge.
QPainterPath insideStroke(const QRectF& rect, double radius, double width);

}  // namespace sentora::ContinuousCorners
