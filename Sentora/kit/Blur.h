#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <span>

class QPainter;

// Soft shadows and glows for the kit's drawings: a layer's coverage, tinted, blurred and offset.
namespace sentora::Blur {

// A Gaussian-like blur (three box passes) whose spread matches a shadow of this radius in
// points; `scale` is pixels per point. The image keeps its size: leave room round the content.
QImage blurred(QImage image, double radius, double scale = 1.0);
// How far, in points, `blurred` spreads colour past the edge of what it blurs.
double reach(double radius, double scale = 1.0);
// Draws the shadow that `layer` casts: its alpha filled with `colour`, blurred, then moved.
void drawShadow(QPainter& painter, const QImage& layer, const QColor& colour, double radius, QPointF offset,
                double scale = 1.0);

// The glow or shadow that Qt Quick's Glow and DropShadow effects cast from a layer's coverage:
// its alpha blurred by the Gaussian those effects sample (over `radius` points either side, a
// deviation of (radius + 1) / 3.3333 pixels), strengthened by `spread` (0 as DropShadow, 0.5 as
// Glow's default, towards 1 a hard edge) and filled with `colour`. Same size as `layer`: leave
// `radius` round the content.
QImage gaussianGlow(const QImage& layer, const QColor& colour, double radius, double spread, double scale = 1.0);
// Draws the shadow Qt Quick's DropShadow casts from `layer` (its `gaussianGlow` without spread),
// moved by `offset` points; `layer` covers the painter's device, as `Canvas::lay` draws it.
void drawDropShadow(QPainter& painter, const QImage& layer, const QColor& colour, double radius, QPointF offset,
                    double scale = 1.0);
// How far, in points, that shadow reaches past the layer's content on its farthest side.
double dropShadowReach(double radius, QPointF offset);

// A part of a blur made of Gaussians: its deviation in pixels and its share of the whole.
struct GaussianPart {
    double deviation = 0;
    double weight = 0;
};
// `layer`'s coverage blurred by the sum of `parts` (their weights summing to one), filled with
// `colour`. Same size as `layer`: leave three deviations of the widest part round the content.
QImage gaussianShade(const QImage& layer, const QColor& colour, std::span<const GaussianPart> parts);

}  // namespace sentora::Blur
