/*
 * Supplies Qt Quick 3D with vertex and index buffers for a named part. Setting a part runs
 * rebuild, which picks a packed mesh and describes its byte layout to the geometry. The meshes are
 * function-local statics, swollen from the glyph's outlines on first use and then reused by later
 * geometries.
 */
#include "mascot/MascotShapeGeometry.h"

#include <QByteArray>
#include <cstring>

#include "kit/MascotGlyph.h"
#include "mascot/MascotFigure.h"
#include "mascot/MascotShape.h"

namespace sentora {
namespace {

using mascot::figure::headCentre;
using mascot::figure::headScale;

struct Packed {
    QByteArray vertices;
    QByteArray indices;
    QVector3D low;
    QVector3D high;
};

Packed pack(const mascot::ShapeMesh& mesh) {
    Packed packed;
    packed.vertices.resize(static_cast<qsizetype>(mesh.vertices.size() * sizeof(mascot::ShapeMesh::Vertex)));
    // The vertices are copied as raw bytes, so the attributes declared in rebuild must follow the
    // layout of ShapeMesh::Vertex; change both together.
    std::memcpy(packed.vertices.data(), mesh.vertices.data(), static_cast<std::size_t>(packed.vertices.size()));
    packed.indices.resize(static_cast<qsizetype>(mesh.indices.size() * sizeof(std::uint32_t)));
    std::memcpy(packed.indices.data(), mesh.indices.data(), static_cast<std::size_t>(packed.indices.size()));
    packed.low = mesh.low;
    packed.high = mesh.high;
    return packed;
}

const Packed& head() {
    // Deep in front, where the face is, flatter behind.
    const mascot::Swell cushion{
        .front = mascot::figure::faceDepth, .back = mascot::figure::backDepth, .rimPoints = 128, .rings = 16};
    static const Packed mesh = pack(mascot::swell(MascotGlyph::headOutline(), headCentre, headScale, cushion));
    return mesh;
}

const Packed& accentMesh(MascotGlyph::Mood mood) {
    // The accents use the head's centre and scale, so they keep their place relative to it when
    // drawn at the same origin.
    const mascot::Swell thin{.front = 0.6, .back = 0.6, .rimPoints = 48, .rings = 4};
    // The first call builds both accents, whichever mood is asked for.
    static const Packed sparkle =
        pack(mascot::swell(MascotGlyph::accent(MascotGlyph::Mood::protected_), headCentre, headScale, thin));
    static const Packed bolt =
        pack(mascot::swell(MascotGlyph::accent(MascotGlyph::Mood::killSwitch), headCentre, headScale, thin));
    return mood == MascotGlyph::Mood::killSwitch ? bolt : sparkle;
}

}  // namespace

MascotShapeGeometry::MascotShapeGeometry(QQuick3DObject* parent) : QQuick3DGeometry(parent) {}

void MascotShapeGeometry::setPart(const QString& part) {
    if (part == part_) return;
    part_ = part;
    rebuild();
    Q_EMIT partChanged();
}

void MascotShapeGeometry::rebuild() {
    clear();
    // A name other than "bolt" or "sparkle" gives the head, not an error.
    const Packed& mesh = part_ == QLatin1String("bolt")      ? accentMesh(MascotGlyph::Mood::killSwitch)
                         : part_ == QLatin1String("sparkle") ? accentMesh(MascotGlyph::Mood::protected_)
                                                             : head();
    // A vertex is six floats, 24 bytes: the position at offset 0 and the normal at offset 12.
    setStride(static_cast<int>(sizeof(mascot::ShapeMesh::Vertex)));
    setPrimitiveType(PrimitiveType::Triangles);
    addAttribute(Attribute::PositionSemantic, 0, Attribute::F32Type);
    addAttribute(Attribute::NormalSemantic, static_cast<int>(sizeof(QVector3D)), Attribute::F32Type);
    addAttribute(Attribute::IndexSemantic, 0, Attribute::U32Type);
    setVertexData(mesh.vertices);
    setIndexData(mesh.indices);
    // The bounds have to match the new vertices, since Qt Quick 3D uses them for culling and
    // picking.
    setBounds(mesh.low, mesh.high);
    update();
}

}  // namespace sentora
