#include "kit/BandedDrawing.h"

#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGRendererInterface>
#include <QSGTexture>
#include <QSGTextureProvider>
#include <cmath>
#include <memory>
#include <utility>

#include "kit/BackdropDrawing.h"
#include "kit/BackdropTint.h"
#include "kit/Canvas.h"
#include "kit/DrawingBands.h"
#include "kit/PictureSlices.h"
#include "kit/RecentPictures.h"
#include "kit/WindowTextures.h"

namespace sentora {
namespace {

// The picture's texture and one image node per band showing its part of it; the texture is let go
// after the nodes that draw it.
class BandsNode : public QSGNode {
public:
    explicit BandsNode(WindowTextures::Texture texture) : texture_(std::move(texture)) {}
    ~BandsNode() override {
        while (auto* child = firstChild()) {
            removeChildNode(child);
            delete child;
        }
    }

    QSGTexture* texture() const { return texture_.get(); }

private:
    WindowTextures::Texture texture_;
};

}  // namespace

// What the nodes are made of: the picture without its repeated middle and, when part of it is
// one colour a row, that part's colours. Kept instead of the whole picture, so that a page's
// alike cards of several sizes all find theirs among the recent ones.
struct PreparedDrawing {
    QSize pictureSize;
    PictureSlices slices;
    // In the picture's pixels; empty when the drawing has no flat inside or it is not flat.
    QRect flatPixels;
    std::optional<std::vector<TintBand>> flatTint;
    // Laid over an opaque colour: every pixel of the picture is opaque.
    bool opaque = false;
};

qsizetype pictureBytes(const std::shared_ptr<const PreparedDrawing>& prepared) {
    return prepared->slices.compact().sizeInBytes() +
           static_cast<qsizetype>(prepared->flatTint ? prepared->flatTint->size() * sizeof(TintBand) : 0);
}

namespace {

// Pictures are painted on the render thread of the window that shows them: each thread keeps
// the last few, so a page's alike cards paint one picture, and a window's going takes its
// thread's pictures with it.
constexpr qsizetype recentPictureBytes = 1024 * 1024;

}  // namespace

BandedDrawing::BandedDrawing(QQuickItem* parent) : QQuickItem(parent) { setFlag(ItemHasContents); }

void BandedDrawing::setOverBackdrop(bool on) {
    if (overBackdrop_ == on) return;
    overBackdrop_ = on;
    Q_EMIT overBackdropChanged();
    redraw();
}

namespace {

// `item` when it is the backdrop's drawing, or the drawing it holds (a Backdrop holds one).
BackdropDrawing* backdropIn(QQuickItem* item) {
    if (auto* drawing = qobject_cast<BackdropDrawing*>(item)) return drawing;
    for (QQuickItem* child : item->childItems()) {
        if (auto* drawing = qobject_cast<BackdropDrawing*>(child)) return drawing;
    }
    return nullptr;
}

}  // namespace

void BandedDrawing::setBeneath(const QColor& colour) {
    if (beneath_ == colour) return;
    beneath_ = colour;
    Q_EMIT beneathChanged();
    redraw();
}

BackdropDrawing* BandedDrawing::findBackdrop() const {
    for (const QQuickItem* branch = this; branch->parentItem(); branch = branch->parentItem()) {
        for (QQuickItem* sibling : branch->parentItem()->childItems()) {
            if (sibling == branch) break;  // the rest lie above this branch
            if (auto* drawing = backdropIn(sibling)) return drawing;
        }
    }
    return nullptr;
}

// The backdrop's place in the scene is taken when the picture is made: a move makes it again.
void BandedDrawing::follow(BackdropDrawing* backdrop) {
    if (backdrop == followed_) return;
    if (followed_) disconnect(followed_, nullptr, this, nullptr);
    followed_ = backdrop;
    for (auto signal :
         {&QQuickItem::xChanged, &QQuickItem::yChanged, &QQuickItem::widthChanged, &QQuickItem::heightChanged}) {
        connect(backdrop, signal, this, [this] { redraw(); });
    }
}

void BandedDrawing::redraw() {
    stale_ = true;
    // No hole under a picture about to change: the backdrop stays whole until the new one is
    // drawn over it.
    opaque_.clear();
    update();
}

void BandedDrawing::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) redraw();
}

void BandedDrawing::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange) {
        textures_ = value.window ? &WindowTextures::of(*value.window) : nullptr;
        disconnect(frames_);
        // Emitted on this thread once the frame's animations and input have moved items.
        if (value.window)
            frames_ = connect(value.window, &QQuickWindow::afterAnimating, this, [this] { checkPlacement(); });
    }
    if (change == ItemSceneChange || change == ItemDevicePixelRatioHasChanged) redraw();
}

namespace {

// Off by this little, smoothing and its absence differ by less than half a level.
constexpr double pixelTolerance = 1.0 / 512;

bool whole(double pixels) { return std::abs(pixels - std::round(pixels)) < pixelTolerance; }

QSGTexture::Filtering sampling(bool sharp) { return sharp ? QSGTexture::Nearest : QSGTexture::Linear; }

}  // namespace

bool BandedDrawing::liesOnWholePixels() const {
    // A point's square lands on a pixel's square: not scaled, not turned but by quarters.
    const QRectF point = mapRectToScene(QRectF(0, 0, 1, 1));
    const double scale = Canvas::scaleOf(*this);
    return std::abs(point.width() - 1) < pixelTolerance && std::abs(point.height() - 1) < pixelTolerance &&
           whole(point.x() * scale) && whole(point.y() * scale);
}

void BandedDrawing::checkPlacement() {
    // Nodes about to be made check for themselves; a hidden drawing is checked once shown.
    if (stale_ || !isVisible() || liesOnWholePixels() == sharp_) return;
    samplingStale_ = true;
    update();
}

namespace {

// `picture` laid over `ground`: opaque, the same size and pixels per point.
QImage laidOver(const QImage& picture, const QColor& ground) {
    QImage result(picture.size(), QImage::Format_ARGB32_Premultiplied);
    result.fill(ground);
    QPainter(&result).drawImage(QRectF(result.rect()), picture, QRectF(picture.rect()));
    result.setDevicePixelRatio(picture.devicePixelRatio());
    return result;
}

}  // namespace

std::shared_ptr<const PreparedDrawing> BandedDrawing::prepare() const {
    QImage image = picture();
    if (image.isNull()) return nullptr;
    const bool opaque = groundIsOpaque();
    if (opaque) image = laidOver(image, beneath_);
    auto prepared =
        std::make_shared<PreparedDrawing>(PreparedDrawing{image.size(), PictureSlices::of(image), {}, {}, opaque});
    const QRectF flat = flatInside();
    const double scale = Canvas::scaleOf(*this);
    // An opaque picture covers the backdrop on its own: it needs no tint over it.
    if (!flat.isEmpty() && !opaque) {
        prepared->flatPixels = QRectF(flat.topLeft() * scale, flat.size() * scale).toAlignedRect() & image.rect();
        prepared->flatTint = tintOf(image, prepared->flatPixels, scale);
    }
    return prepared;
}

QString BandedDrawing::sharedKey() const {
    const QString look = pictureKey();
    if (look.isEmpty()) return {};
    const auto exact = [](double value) { return QString::number(value, 'g', 17); };
    const QString ground = groundIsOpaque() ? QStringLiteral("|on ") + beneath_.name() : QString();
    return look + u'|' + exact(width()) + u'x' + exact(height()) + u'@' + exact(Canvas::scaleOf(*this)) + ground;
}

std::shared_ptr<const PreparedDrawing> BandedDrawing::sharedPrepared(const QString& key) const {
    if (key.isEmpty()) return prepare();
    thread_local RecentPictures<std::shared_ptr<const PreparedDrawing>> recent(recentPictureBytes);
    if (auto shared = recent.find(key)) return *shared;
    auto prepared = prepare();
    if (prepared) recent.add(key, prepared);
    return prepared;
}

WindowTextures::Texture BandedDrawing::textureOf(const QString& key, const PreparedDrawing& prepared) const {
    // An opaque texture is drawn without blending.
    const auto make = [&] {
        const QImage& compact = prepared.slices.compact();
        return std::unique_ptr<QSGTexture>(
            prepared.opaque ? window()->createTextureFromImage(compact.convertToFormat(QImage::Format_RGB32),
                                                               QQuickWindow::TextureIsOpaque)
                            : window()->createTextureFromImage(compact, QQuickWindow::TextureHasAlphaChannel));
    };
    // A drawing's own picture is nobody else's: its texture is its own too.
    if (key.isEmpty() || !textures_) return WindowTextures::Texture(make());
    return textures_->shared(key, make);
}

QSGNode* BandedDrawing::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
    const bool placementChanged = std::exchange(samplingStale_, false);
    if (old && !stale_) {
        if (placementChanged) {
            sharp_ = liesOnWholePixels();
            for (QSGNode* child = old->firstChild(); child; child = child->nextSibling()) {
                if (auto* image = dynamic_cast<QSGImageNode*>(child)) image->setFiltering(sampling(sharp_));
            }
        }
        return old;
    }
    stale_ = false;
    sharp_ = liesOnWholePixels();
    const QString key = sharedKey();
    const auto prepared = sharedPrepared(key);
    // The new nodes take their texture before the old ones let go: an unchanged picture keeps it.
    WindowTextures::Texture texture = prepared && window() ? textureOf(key, *prepared) : nullptr;
    delete old;
    if (!texture) return nullptr;
    const auto& slices = prepared->slices;
    auto* node = new BandsNode(std::move(texture));
    // Texel for pixel, as it was painted: a painted item's texture also spans whole pixels.
    const double scale = Canvas::scaleOf(*this);
    const QRectF pixels(QPointF(0, 0), QSizeF(prepared->pictureSize));
    const auto show = [&](const std::vector<QRectF>& bands, const auto& makeNode) {
        for (const QRectF& band : bands) {
            const QRectF area = QRectF(band.topLeft() * scale, band.size() * scale).intersected(pixels);
            if (area.isEmpty()) continue;
            for (const auto& piece : slices.pieces(area)) {
                const QRectF target(piece.target.topLeft() / scale, piece.target.size() / scale);
                node->appendChildNode(makeNode(target, piece.source));
            }
        }
    };
    const auto blended = [&](const QRectF& target, const QRectF& source) {
        QSGImageNode* part = window()->createImageNode();
        part->setTexture(node->texture());
        part->setFiltering(sampling(sharp_));
        part->setSourceRect(source);
        part->setRect(target);
        return part;
    };

    // Over the backdrop only where its picture can be sampled: a renderer without shaders, or a
    // picture not drawn yet (then the next frame tries again), draws every band blended.
    opaque_.clear();
    BackdropDrawing* backdrop = overBackdrop_ ? findBackdrop() : nullptr;
    QSGTextureProvider* picture =
        backdrop && QSGRendererInterface::isApiRhiBased(window()->rendererInterface()->graphicsApi())
            ? backdrop->textureProvider()
            : nullptr;
    if (picture && !picture->texture()) {
        picture = nullptr;
        stale_ = true;
        update();
    }
    const auto& tint = prepared->flatTint;
    if (!picture || !tint) {
        show(bands(), blended);
        return node;
    }
    const QRectF flat = flatInside();
    std::vector<QRectF> rest;
    for (const QRectF& band : bands()) {
        for (const QRectF& part : DrawingBands::without(band, {flat})) rest.push_back(part);
    }
    show(rest, blended);
    const QRectF backdropInScene = backdrop->mapRectToScene(QRectF(0, 0, backdrop->width(), backdrop->height()));
    node->appendChildNode(
        backdropTintNode(new BackdropTintMaterial(picture, backdropInScene), flat.left(), flat.right(), *tint));
    opaque_ = {flat};
    backdrop->holdPlate(this);
    follow(backdrop);
    return node;
}

}  // namespace sentora
