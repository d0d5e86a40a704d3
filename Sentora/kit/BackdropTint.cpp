#include "kit/BackdropTint.h"

#include <QMatrix4x4>
#include <QSGGeometryNode>
#include <QSGMaterialShader>
#include <QSGTexture>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace sentora {
namespace {

class BackdropTintShader : public QSGMaterialShader {
public:
    BackdropTintShader() {
        setShaderFileName(VertexStage, QStringLiteral(":/sentora/kit/shaders/backdroptint.vert.qsb"));
        setShaderFileName(FragmentStage, QStringLiteral(":/sentora/kit/shaders/backdroptint.frag.qsb"));
    }

    bool updateUniformData(RenderState& state, QSGMaterial* newMaterial, QSGMaterial*) override {
        const auto* material = static_cast<BackdropTintMaterial*>(newMaterial);
        QByteArray& buffer = *state.uniformData();
        const QRectF& backdrop = material->backdropInScene();
        // The scene's points to the backdrop's picture, 0…1 across it.
        QMatrix4x4 backdropFromScene;
        backdropFromScene.scale(static_cast<float>(1 / backdrop.width()), static_cast<float>(1 / backdrop.height()));
        backdropFromScene.translate(static_cast<float>(-backdrop.left()), static_cast<float>(-backdrop.top()));
        const QMatrix4x4 backdropFromVertex = backdropFromScene * state.modelViewMatrix();
        std::memcpy(buffer.data(), state.combinedMatrix().constData(), 64);
        std::memcpy(buffer.data() + 64, backdropFromVertex.constData(), 64);
        const float opacity = state.opacity();
        std::memcpy(buffer.data() + 128, &opacity, sizeof(opacity));
        return true;
    }

    void updateSampledImage(RenderState& state, int, QSGTexture** texture, QSGMaterial* newMaterial,
                            QSGMaterial*) override {
        QSGTexture* backdrop = static_cast<BackdropTintMaterial*>(newMaterial)->backdrop();
        if (!backdrop) return;
        backdrop->commitTextureOperations(state.rhi(), state.resourceUpdateBatch());
        *texture = backdrop;
    }
};

}  // namespace

BackdropTintMaterial::BackdropTintMaterial(QSGTextureProvider* backdrop, const QRectF& backdropInScene)
    : backdrop_(backdrop), backdropInScene_(backdropInScene) {}

QSGMaterialType* BackdropTintMaterial::type() const {
    static QSGMaterialType type;
    return &type;
}

QSGMaterialShader* BackdropTintMaterial::createShader(QSGRendererInterface::RenderMode) const {
    return new BackdropTintShader;
}

int BackdropTintMaterial::compare(const QSGMaterial* other) const {
    const auto* that = static_cast<const BackdropTintMaterial*>(other);
    if (backdrop_ != that->backdrop_) return backdrop_.data() < that->backdrop_.data() ? -1 : 1;
    return backdropInScene_ == that->backdropInScene_ ? 0 : 1;
}

namespace {

int channel(QRgb colour, int index) {
    switch (index) {
        case 0: return qRed(colour);
        case 1: return qGreen(colour);
        case 2: return qBlue(colour);
        default: return qAlpha(colour);
    }
}

// The colour a fraction `share` of the way from `from` to `to`, each channel rounded.
QRgb between(QRgb from, QRgb to, double share) {
    int mixed[4];
    for (int index = 0; index < 4; ++index) {
        const double start = channel(from, index);
        mixed[index] = std::clamp(static_cast<int>(std::lround(start + (channel(to, index) - start) * share)), 0, 255);
    }
    return qRgba(mixed[0], mixed[1], mixed[2], mixed[3]);
}

bool near(QRgb one, QRgb other) {
    for (int index = 0; index < 4; ++index) {
        if (std::abs(channel(one, index) - channel(other, index)) > 1) return false;
    }
    return true;
}

}  // namespace

std::optional<std::vector<TintBand>> tintOf(const QImage& picture, const QRect& pixels, double scale) {
    if (pixels.isEmpty() || !picture.rect().contains(pixels) || picture.format() != QImage::Format_ARGB32_Premultiplied)
        return std::nullopt;
    std::vector<QRgb> rows;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        const QRgb first = line[pixels.left()];
        for (int x = pixels.left() + 1; x <= pixels.right(); ++x) {
            if (!near(line[x], first)) return std::nullopt;
        }
        rows.push_back(first);
    }
    // Runs of rows that change evenly, each as far as it goes; the colours at a run's edges are
    // half a row beyond its first and last rows' centres.
    std::vector<TintBand> bands;
    std::size_t start = 0;
    while (start < rows.size()) {
        std::size_t end = start;
        while (end + 1 < rows.size()) {
            const std::size_t next = end + 1;
            bool even = true;
            for (std::size_t row = start + 1; row < next && even; ++row) {
                even = near(rows[row], between(rows[start], rows[next], double(row - start) / double(next - start)));
            }
            if (!even) break;
            end = next;
        }
        const double length = static_cast<double>(end - start);
        const double half = length > 0 ? 0.5 / length : 0;
        bands.push_back({(pixels.top() + static_cast<double>(start)) / scale,
                         (pixels.top() + static_cast<double>(end) + 1) / scale, between(rows[start], rows[end], -half),
                         between(rows[start], rows[end], 1 + half)});
        start = end + 1;
    }
    return bands;
}

QSGGeometryNode* backdropTintNode(BackdropTintMaterial* material, double left, double right,
                                  const std::vector<TintBand>& bands) {
    auto* geometry =
        new QSGGeometry(QSGGeometry::defaultAttributes_ColoredPoint2D(), static_cast<int>(6 * bands.size()));
    geometry->setDrawingMode(QSGGeometry::DrawTriangles);
    auto* vertex = geometry->vertexDataAsColoredPoint2D();
    const auto corner = [&vertex](double x, double y, QRgb colour) {
        (vertex++)->set(static_cast<float>(x), static_cast<float>(y), static_cast<uchar>(qRed(colour)),
                        static_cast<uchar>(qGreen(colour)), static_cast<uchar>(qBlue(colour)),
                        static_cast<uchar>(qAlpha(colour)));
    };
    for (const TintBand& band : bands) {
        corner(left, band.top, band.topColour);
        corner(right, band.top, band.topColour);
        corner(left, band.bottom, band.bottomColour);
        corner(right, band.top, band.topColour);
        corner(right, band.bottom, band.bottomColour);
        corner(left, band.bottom, band.bottomColour);
    }
    auto* node = new QSGGeometryNode;
    node->setGeometry(geometry);
    node->setFlag(QSGNode::OwnsGeometry);
    node->setMaterial(material);
    node->setFlag(QSGNode::OwnsMaterial);
    return node;
}

}  // namespace sentora
