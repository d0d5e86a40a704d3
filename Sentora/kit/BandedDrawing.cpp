#include "kit/BandedDrawing.h"

#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>
#include <memory>

#include "kit/Canvas.h"
#include "kit/PictureSlices.h"

namespace sentora {
namespace {

// The picture's texture and one image node per band showing its part of it; the texture is
// deleted after the nodes that draw it.
class BandsNode : public QSGNode {
public:
    explicit BandsNode(std::unique_ptr<QSGTexture> texture) : texture_(std::move(texture)) {}
    ~BandsNode() override {
        while (auto* child = firstChild()) {
            removeChildNode(child);
            delete child;
        }
    }

    QSGTexture* texture() const { return texture_.get(); }

private:
    std::unique_ptr<QSGTexture> texture_;
};

}  // namespace

BandedDrawing::BandedDrawing(QQuickItem* parent) : QQuickItem(parent) { setFlag(ItemHasContents); }

void BandedDrawing::redraw() {
    stale_ = true;
    update();
}

void BandedDrawing::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) redraw();
}

void BandedDrawing::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange || change == ItemDevicePixelRatioHasChanged) redraw();
}

QSGNode* BandedDrawing::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
    if (old && !stale_) return old;
    stale_ = false;
    delete old;
    const QImage image = picture();
    if (image.isNull() || !window()) return nullptr;
    // The texture holds the picture without its repeated middle (a tenth of it for a wide plate);
    // the picture itself is dropped here.
    const auto slices = PictureSlices::of(image);
    auto* node = new BandsNode(std::unique_ptr<QSGTexture>(
        window()->createTextureFromImage(slices.compact(), QQuickWindow::TextureHasAlphaChannel)));
    // Texel for pixel, as it was painted: a painted item's texture also spans whole pixels.
    const double scale = Canvas::scaleOf(*this);
    const QRectF pixels(QPointF(0, 0), QSizeF(image.size()));
    for (const QRectF& band : bands()) {
        const QRectF area = QRectF(band.topLeft() * scale, band.size() * scale).intersected(pixels);
        if (area.isEmpty()) continue;
        for (const auto& piece : slices.pieces(area)) {
            QSGImageNode* part = window()->createImageNode();
            part->setTexture(node->texture());
            part->setFiltering(QSGTexture::Linear);
            part->setSourceRect(piece.source);
            part->setRect(QRectF(piece.target.topLeft() / scale, piece.target.size() / scale));
            node->appendChildNode(part);
        }
    }
    return node;
}

}  // namespace sentora
