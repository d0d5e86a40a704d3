/*
 * Turns a flat outline into a closed cushion mesh. The outline is sampled into a rim, and each
 * face is built from rings that shrink towards the rim's average point while rising along a
 * quarter ellipse, ending in one middle vertex. Triangles are then laid over the rings by index
 * arithmetic, which relies on the exact order in which the vertices were pushed. Normals and
 * bounds come last, from the finished triangles and positions.
 */
#include "mascot/MascotShape.h"

#include <QPolygonF>
#include <cmath>
#include <numbers>
#include <utility>

namespace sentora::mascot {
namespace {

// `count` points spaced evenly along the closed outline.
std::vector<QPointF> evenRim(const QPainterPath& outline, int count) {
    // Dividing by count and not count - 1 leaves out the end of the closed outline, which would
    // repeat its first point.
    std::vector<QPointF> points;
    points.reserve(count);
    for (int i = 0; i < count; ++i) points.push_back(outline.pointAtPercent(static_cast<double>(i) / count));
    return points;
}

// The rim with each point pulled `passes` times towards its neighbours' middle: inner rings
// follow a rounder rim, so the outline's notches fade out instead of creasing the face.
std::vector<QPointF> softened(std::vector<QPointF> rim, int passes) {
    const std::size_t count = rim.size();
    for (int pass = 0; pass < passes; ++pass) {
        std::vector<QPointF> next(count);
        // Weights of 1, 2 and 1 over 4: a coordinate of 4 between two zeros becomes 2. Adding
        // count before subtracting 1 keeps the unsigned index from wrapping below zero at the
        // first point. Writing to a separate vector makes each point see its neighbours as they
        // were before this pass.
        for (std::size_t i = 0; i < count; ++i)
            next[i] = (rim[(i + count - 1) % count] + 2 * rim[i] + rim[(i + 1) % count]) / 4;
        rim = std::move(next);
    }
    return rim;
}

QPointF middle(const std::vector<QPointF>& rim) {
    QPointF sum;
    for (const QPointF& point : rim) sum += point;
    // Needs at least one rim point, as it divides by their number.
    return sum / static_cast<double>(rim.size());
}

}  // namespace

ShapeMesh swell(const QPainterPath& outline, QPointF centre, double scale, Swell swell) {
    // Smoothing passes per ring inwards.
    constexpr int softening = 6;
    ShapeMesh mesh;
    const std::vector<QPointF> rim = evenRim(outline, swell.rimPoints);
    const QPointF heart = middle(rim);
    const int around = swell.rimPoints;
    const int rings = swell.rings;
    // Moves the origin to the centre, turns y upwards and scales all three axes alike.
    auto place = [&](QPointF flat, double depth) {
        return QVector3D(static_cast<float>((flat.x() - centre.x()) * scale),
                         static_cast<float>((centre.y() - flat.y()) * scale), static_cast<float>(depth * scale));
    };
    // Each face: rings from the rim (ring 0) inwards, then its middle point.
    for (const double sign : {1.0, -1.0}) {
        const double depth = sign > 0 ? swell.front : swell.back;
        for (int ring = 0; ring < rings; ++ring) {
            // Ring 0 lies on the outline at depth 0. With 10 rings, ring 5 is at 45 degrees, so it
            // has about 0.71 of both the reach and the depth. The angle of 90 degrees is never
            // reached by a ring; the single middle vertex stands there.
            const double angle = std::numbers::pi / 2 * ring / rings;
            const double reach = std::cos(angle);
            // Ring 0 gets no softening, so the rims of both faces coincide and the solid closes;
            // ring 5 gets 30 passes.
            for (const QPointF& point : softened(rim, ring * softening))
                mesh.vertices.push_back({place(heart + (point - heart) * reach, sign * depth * std::sin(angle)), {}});
        }
        mesh.vertices.push_back({place(heart, sign * depth), {}});
    }
    // A face takes rings * around + 1 vertices: with 10 rings of 96 points the back face starts at
    // 961.
    const auto faceStart = [&](int face) { return static_cast<std::uint32_t>(face * (rings * around + 1)); };
    auto triangle = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c, bool front) {
        if (front) {
            mesh.indices.insert(mesh.indices.end(), {a, b, c});
        } else {
            // The back face is seen from the other side, so the order is swapped to keep its
            // triangles facing outwards.
            mesh.indices.insert(mesh.indices.end(), {a, c, b});
        }
    };
    // The outline runs clockwise on screen (y down), so counter-clockwise with y up.
    for (int face = 0; face < 2; ++face) {
        const std::uint32_t base = faceStart(face);
        const bool front = face == 0;
        for (int ring = 0; ring + 1 < rings; ++ring) {
            for (int i = 0; i < around; ++i) {
                const std::uint32_t a = base + ring * around + i;
                // The modulo joins the last point of a ring to its first. Here a and b lie on the
                // outer ring, c and d on the next one inwards.
                const std::uint32_t b = base + ring * around + (i + 1) % around;
                const std::uint32_t c = base + (ring + 1) * around + i;
                const std::uint32_t d = base + (ring + 1) * around + (i + 1) % around;
                triangle(a, b, d, front);
                triangle(a, d, c, front);
            }
        }
        const std::uint32_t tip = base + rings * around;
        for (int i = 0; i < around; ++i) {
            triangle(base + (rings - 1) * around + i, base + (rings - 1) * around + (i + 1) % around, tip, front);
        }
    }
    // Normals: the sum of the faces around each point; the rim's two copies share theirs.
    for (std::size_t i = 0; i < mesh.indices.size(); i += 3) {
        auto& a = mesh.vertices[mesh.indices[i]];
        auto& b = mesh.vertices[mesh.indices[i + 1]];
        auto& c = mesh.vertices[mesh.indices[i + 2]];
        // Left at its raw length, which grows with the triangle's area, so larger triangles weigh
        // more in the sum.
        const QVector3D normal = QVector3D::crossProduct(b.position - a.position, c.position - a.position);
        a.normal += normal;
        b.normal += normal;
        c.normal += normal;
    }
    const std::uint32_t back = faceStart(1);
    for (int i = 0; i < around; ++i) {
        // Without the shared sum, the light would break along the seam where the two faces meet.
        const QVector3D shared = mesh.vertices[i].normal + mesh.vertices[back + i].normal;
        mesh.vertices[i].normal = shared;
        mesh.vertices[back + i].normal = shared;
    }
    mesh.low = mesh.high = mesh.vertices.front().position;
    for (auto& vertex : mesh.vertices) {
        vertex.normal.normalize();
        for (int axis = 0; axis < 3; ++axis) {
            mesh.low[axis] = std::min(mesh.low[axis], vertex.position[axis]);
            mesh.high[axis] = std::max(mesh.high[axis], vertex.position[axis]);
        }
    }
    return mesh;
}

}  // namespace sentora::mascot
