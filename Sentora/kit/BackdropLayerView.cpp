#include "kit/BackdropLayerView.h"

#include <QQmlListReference>
#include <QQuickWindow>
#include <QSGDynamicTexture>
#include <QSGGeometryNode>
#include <QSGTextureMaterial>
#include <QSGTextureProvider>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "kit/BandedDrawing.h"
#include "kit/Canvas.h"
#include "kit/DrawingBands.h"

namespace sentora {
namespace {

// The layer's texture over a set of rectangles; the layer is brought up to date before each
// frame, as a layer's consumer must.
class LayerNode : public QSGGeometryNode {
public:
    LayerNode() {
        setFlag(UsePreprocess);
        setFlag(OwnsGeometry);
        setFlag(OwnsMaterial);
        setGeometry(new QSGGeometry(QSGGeometry::defaultAttributes_TexturedPoint2D(), 0));
        geometry()->setDrawingMode(QSGGeometry::DrawTriangles);
    }

    void show(QSGTexture* texture, bool blending) {
        if (texture == texture_ && blending == blending_ && material()) return;
        texture_ = texture;
        blending_ = blending;
        // Opaque unless asked: the renderer then shades nothing of what lies beneath.
        auto* look = blending ? new QSGTextureMaterial : new QSGOpaqueTextureMaterial;
        look->setTexture(texture);
        look->setFiltering(QSGTexture::Nearest);
        setMaterial(look);  // deletes the one before
        markDirty(DirtyMaterial);
    }

    void cover(const std::vector<QRectF>& rects, const QSizeF& size) {
        QSGGeometry* shape = geometry();
        shape->allocate(static_cast<int>(rects.size() * 6));
        auto* vertex = shape->vertexDataAsTexturedPoint2D();
        for (const QRectF& rect : rects) {
            const auto corner = [&](double x, double y) {
                (vertex++)->set(static_cast<float>(x), static_cast<float>(y), static_cast<float>(x / size.width()),
                                static_cast<float>(y / size.height()));
            };
            corner(rect.left(), rect.top());
            corner(rect.right(), rect.top());
            corner(rect.left(), rect.bottom());
            corner(rect.right(), rect.top());
            corner(rect.right(), rect.bottom());
            corner(rect.left(), rect.bottom());
        }
        markDirty(DirtyGeometry);
    }

    void preprocess() override {
        if (auto* layer = qobject_cast<QSGDynamicTexture*>(texture_)) layer->updateTexture();
    }

private:
    QSGTexture* texture_ = nullptr;
    bool blending_ = false;
};

// Whether `item` and everything above it are drawn as laid out: shown, not faded, moved at most.
bool drawnWhole(const QQuickItem* item) {
    for (; item; item = item->parentItem()) {
        if (!item->isVisible() || item->opacity() < 1 || item->scale() != 1 || item->rotation() != 0) return false;
        QQmlListReference transforms(const_cast<QQuickItem*>(item), "transform");
        for (qsizetype index = 0; index < transforms.count(); ++index) {
            if (std::strcmp(transforms.at(index)->metaObject()->className(), "QQuickTranslate") != 0) return false;
        }
    }
    return true;
}

}  // namespace

BackdropLayerView::BackdropLayerView(QQuickItem* parent) : QQuickItem(parent) { setFlag(ItemHasContents); }

void BackdropLayerView::setSource(QObject* source) {
    if (source_ == source) return;
    source_ = source;
    Q_EMIT sourceChanged();
    update();
}

void BackdropLayerView::setBlending(bool on) {
    if (blending_ == on) return;
    blending_ = on;
    Q_EMIT blendingChanged();
    update();
}

QSGTextureProvider* BackdropLayerView::layer() const {
    auto* item = qobject_cast<QQuickItem*>(source_.data());
    return item && item->isTextureProvider() ? item->textureProvider() : nullptr;
}

void BackdropLayerView::holdPlate(BandedDrawing* plate) {
    std::erase_if(plates_, [](const QPointer<BandedDrawing>& held) { return held.isNull(); });
    if (std::ranges::none_of(plates_, [plate](const auto& held) { return held == plate; })) plates_.emplace_back(plate);
}

void BackdropLayerView::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickItem::itemChange(change, value);
    if (change != ItemSceneChange) return;
    disconnect(frames_);
    if (value.window) {
        // Emitted on the render thread while the GUI thread waits: the plates' places can be read.
        frames_ = connect(value.window, &QQuickWindow::beforeSynchronizing, this, &BackdropLayerView::measureHoles,
                          Qt::DirectConnection);
    }
}

void BackdropLayerView::measureHoles() {
    auto holes = holesNow();
    if (holes == holes_) return;
    holes_ = std::move(holes);
    update();
}

std::vector<QRectF> BackdropLayerView::holesNow() const {
    std::vector<QRectF> holes;
    const double scale = Canvas::scaleOf(*this);
    const QRectF bounds(0, 0, width(), height());
    for (const auto& plate : plates_) {
        if (!plate || plate->window() != window() || !drawnWhole(plate)) continue;
        // Cut off where any clip cuts the plate.
        QRectF visible = bounds;
        for (const QQuickItem* item = plate; item; item = item->parentItem()) {
            if (item->clip()) visible &= item->mapRectToItem(this, item->clipRect());
        }
        for (const QRectF& band : plate->opaqueBands()) {
            // A pixel inside on every side, so rounding never leaves a gap at the hole's edge.
            const QRectF hole = plate->mapRectToItem(this, band).adjusted(1, 1, -1, -1) & visible;
            const QRectF inward(QPointF(std::ceil(hole.left() * scale), std::ceil(hole.top() * scale)) / scale,
                                QPointF(std::floor(hole.right() * scale), std::floor(hole.bottom() * scale)) / scale);
            if (inward.isValid() && !inward.isEmpty()) holes.push_back(inward);
        }
    }
    return holes;
}

QSGNode* BackdropLayerView::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
    QSGTextureProvider* provider = layer();
    QSGTexture* texture = provider ? provider->texture() : nullptr;
    if (!texture || width() <= 0 || height() <= 0) {
        delete old;
        if (provider)
            connect(provider, &QSGTextureProvider::textureChanged, this, &QQuickItem::update,
                    static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::UniqueConnection));
        return nullptr;
    }
    auto* node = old ? static_cast<LayerNode*>(old) : new LayerNode;
    node->show(texture, blending_);
    node->cover(DrawingBands::without(QRectF(0, 0, width(), height()), holes_), size());
    return node;
}

}  // namespace sentora
