#pragma once

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QSGMaterial>
#include <QSGTextureProvider>
#include <optional>
#include <vector>

class QSGGeometryNode;

namespace sentora {

// Colours that change only from top to bottom, laid over the window's backdrop and drawn opaque:
// the shader puts them over the backdrop's own picture (its texture), sampled where each pixel
// lies on it. Where a plate's inside is drawn so, the backdrop leaves a hole beneath it, and each
// pixel costs one texture read instead of two. Correct where nothing but the backdrop lies
// beneath.
class BackdropTintMaterial : public QSGMaterial {
public:
    // `backdropInScene` is where the backdrop's picture lies in the scene's points.
    BackdropTintMaterial(QSGTextureProvider* backdrop, const QRectF& backdropInScene);

    QSGMaterialType* type() const override;
    QSGMaterialShader* createShader(QSGRendererInterface::RenderMode mode) const override;
    int compare(const QSGMaterial* other) const override;

    QSGTexture* backdrop() const { return backdrop_ ? backdrop_->texture() : nullptr; }
    const QRectF& backdropInScene() const { return backdropInScene_; }

private:
    QPointer<QSGTextureProvider> backdrop_;
    QRectF backdropInScene_;
};

// Rows from `top` to `bottom` (points) whose colour changes evenly from `topColour` at the top
// edge to `bottomColour` at the bottom edge. Premultiplied.
struct TintBand {
    double top = 0;
    double bottom = 0;
    QRgb topColour = 0;
    QRgb bottomColour = 0;

    friend bool operator==(const TintBand&, const TintBand&) = default;
};

// The part `pixels` of a premultiplied `picture` as bands, when every row of it is one colour;
// a pixel's colour may differ from the picture's by one step of 255. Points are pixels / `scale`.
std::optional<std::vector<TintBand>> tintOf(const QImage& picture, const QRect& pixels, double scale);

// A node filling `left`…`right` with `bands`.
QSGGeometryNode* backdropTintNode(BackdropTintMaterial* material, double left, double right,
                                  const std::vector<TintBand>& bands);

}  // namespace sentora
