#include "kit/BackdropDrawing.h"

#include <QQmlListReference>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>
#include <QSGTextureProvider>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "kit/BandedDrawing.h"
#include "kit/Canvas.h"
#include "kit/DrawingBands.h"

namespace sentora {
namespace {

class PictureProvider : public QSGTextureProvider {
public:
    QSGTexture* texture() const override { return texture_.get(); }

    void show(std::unique_ptr<QSGTexture> texture) {
        texture_ = std::move(texture);
        Q_EMIT textureChanged();
    }

private:
    std::unique_ptr<QSGTexture> texture_;
};

// The picture's texture, and one image node for each part of the backdrop left uncovered.
class PictureNode : public QSGNode {
public:
    ~PictureNode() override {
        // The parts draw the texture: they go before it.
        while (auto* child = firstChild()) {
            removeChildNode(child);
            delete child;
        }
    }

    PictureProvider* provider() const { return provider_.get(); }
    bool shows(const BackdropLook& look, const QSize& pixels) const {
        return provider_->texture() && look == look_ && pixels == pixels_;
    }

    void show(std::unique_ptr<QSGTexture> texture, const BackdropLook& look, const QSize& pixels) {
        look_ = look;
        pixels_ = pixels;
        for (QSGNode* part = firstChild(); part; part = part->nextSibling())
            static_cast<QSGImageNode*>(part)->setTexture(texture.get());
        provider_->show(std::move(texture));
    }

    // Parts over `rects`, of an item of `size` points.
    void cover(QQuickWindow& window, const std::vector<QRectF>& rects, const QSizeF& size) {
        while (childCount() > static_cast<int>(rects.size())) {
            QSGNode* last = lastChild();
            removeChildNode(last);
            delete last;
        }
        while (childCount() < static_cast<int>(rects.size())) {
            QSGImageNode* part = window.createImageNode();
            part->setTexture(provider_->texture());
            part->setFiltering(QSGTexture::Linear);
            appendChildNode(part);
        }
        const double across = pixels_.width() / size.width();
        const double down = pixels_.height() / size.height();
        auto* part = static_cast<QSGImageNode*>(firstChild());
        for (const QRectF& rect : rects) {
            part->setRect(rect);
            part->setSourceRect(rect.x() * across, rect.y() * down, rect.width() * across, rect.height() * down);
            part = static_cast<QSGImageNode*>(part->nextSibling());
        }
    }

private:
    std::unique_ptr<PictureProvider> provider_ = std::make_unique<PictureProvider>();
    BackdropLook look_;
    QSize pixels_;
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

BackdropDrawing::BackdropDrawing(QQuickItem* parent) : QQuickItem(parent) { setFlag(ItemHasContents); }

void BackdropDrawing::holdPlate(BandedDrawing* plate) {
    std::erase_if(plates_, [](const QPointer<BandedDrawing>& held) { return held.isNull(); });
    if (std::ranges::none_of(plates_, [plate](const auto& held) { return held == plate; })) plates_.emplace_back(plate);
}

void BackdropDrawing::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickItem::itemChange(change, value);
    if (change != ItemSceneChange) return;
    disconnect(frames_);
    if (value.window) {
        // Emitted on the render thread while the GUI thread waits: the plates' places can be read.
        frames_ = connect(value.window, &QQuickWindow::beforeSynchronizing, this, &BackdropDrawing::measureHoles,
                          Qt::DirectConnection);
    }
}

void BackdropDrawing::measureHoles() {
    auto holes = holesNow();
    if (holes == holes_) return;
    holes_ = std::move(holes);
    update();
}

std::vector<QRectF> BackdropDrawing::holesNow() const {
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

QSGNode* BackdropDrawing::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
    if (width() <= 0 || height() <= 0 || !window()) {
        delete old;
        return nullptr;
    }
    auto* node = old ? static_cast<PictureNode*>(old) : new PictureNode;
    const QSize pixels = Canvas::pixels(size(), Canvas::scaleOf(*this) / pixelsPerPicturePixel);
    if (!node->shows(look_, pixels)) {
        const QImage picture = backdropPicture(look_, size(), pixels);
        ++picturesPainted_;
        auto texture =
            std::unique_ptr<QSGTexture>(window()->createTextureFromImage(picture, QQuickWindow::TextureIsOpaque));
        // The plates drawn over the backdrop sample it as its parts show it.
        texture->setFiltering(QSGTexture::Linear);
        node->show(std::move(texture), look_, picture.size());
    }
    picture_ = node->provider();
    node->cover(*window(), DrawingBands::without(QRectF(0, 0, width(), height()), holes_), size());
    return node;
}

}  // namespace sentora
