#pragma once

#include <QPainterPath>
#include <QVector3D>
#include <cstdint>
#include <vector>

namespace sentora::mascot {

// A rounded solid made from a flat outline: its rim stands on the outline and its faces swell
// towards the middle like a cushion, deeper in front than behind. The mascot's head is the tray
// head's outline made solid this way.
struct ShapeMesh {
    struct Vertex {
        QVector3D position;
        QVector3D normal;
    };
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;  // triangles, counter-clockwise seen from outside
    QVector3D low;
    QVector3D high;
};

struct Swell {
    double front = 1;  // depth of the front face at its middle, in outline units
    double back = 1;
    int rimPoints = 96;  // points around the outline
    int rings = 10;      // rings from the rim to the middle of each face
};

// `outline` in its own units, y down; the mesh is centred on `centre`, scaled by `scale` scene
// units per outline unit, y up and the front face towards +z.
ShapeMesh swell(const QPainterPath& outline, QPointF centre, double scale, Swell swell = {});

}  // namespace sentora::mascot
