#pragma once

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <memory>
#include <vector>

class QSGTexture;

namespace sentora {

class BackdropDrawing;
class WindowTextures;
struct PreparedDrawing;

// A kit drawing painted into an image of the item's pixels, as a painted item is, but shown
// only in its bands (see DrawingBands): the rest of the item is never shaded. The picture is
// painted again when the item's size or window changes, or after `redraw()`.
//
// A drawing that lies straight on the window's backdrop, nothing else between (`overBackdrop`),
// draws the part of its picture whose rows are each one colour (`flatInside`) as those colours
// over the backdrop's picture, opaque (BackdropTintMaterial), and the backdrop leaves a hole
// beneath (BackdropDrawing): a pixel there costs one texture read where it cost two. The
// backdrop is the BackdropDrawing stacked below this drawing among its ancestors' children, or
// held by one of them.
//
// A drawing whose bands lie wholly on one opaque colour, nothing else between (`beneath`), is laid
// over that colour once, when its picture is painted, and drawn opaque: its pixels are then copied
// rather than blended every frame.
//
// A drawing the window shows on whole device pixels, unscaled, samples its picture without
// smoothing: texel for pixel, as it was painted, that draws the very pixels smoothing would, for
// less on a software renderer. Its place is checked when its nodes are made and before every
// frame, so a drawing moved between pixels (a list scrolled by a fraction) smooths again; a grab
// of the window, which draws no frame, shows it sampled as in the last one.
class BandedDrawing : public QQuickItem {
    Q_OBJECT
    Q_PROPERTY(bool overBackdrop READ overBackdrop WRITE setOverBackdrop NOTIFY overBackdropChanged)
    Q_PROPERTY(QColor beneath READ beneath WRITE setBeneath NOTIFY beneathChanged)

public:
    explicit BandedDrawing(QQuickItem* parent = nullptr);

    bool overBackdrop() const { return overBackdrop_; }
    void setOverBackdrop(bool on);
    // The colour beneath the bands; not opaque (the default) when it is not one known colour.
    QColor beneath() const { return beneath_; }
    void setBeneath(const QColor& colour);
    // The bands now drawn opaque over the backdrop, in the item's points (none unless it lies on
    // one); read while the scene is synchronised.
    const std::vector<QRectF>& opaqueBands() const { return opaque_; }

    // The whole picture, at the window's pixels (Canvas::blank); a null image draws nothing.
    virtual QImage picture() const = 0;
    // Where the picture can hold colour, in the item's points, on whole pixels, not overlapping.
    virtual std::vector<QRectF> bands() const = 0;
    // A part of the picture, on whole pixels, whose every row is one colour; none by default.
    virtual QRectF flatInside() const { return {}; }
    // Everything the picture depends on besides the item's size and pixels per point, for
    // drawings alike to share one picture; empty when it is the drawing's own.
    virtual QString pictureKey() const { return {}; }

Q_SIGNALS:
    void overBackdropChanged();
    void beneathChanged();

protected:
    void redraw();

    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    bool groundIsOpaque() const { return beneath_.isValid() && beneath_.alpha() == 255; }
    // Whether the window shows the item's points on whole device pixels, one for one.
    bool liesOnWholePixels() const;
    // Before a frame: asks for the nodes' sampling to follow the item's place when it changed.
    void checkPlacement();
    BackdropDrawing* findBackdrop() const;
    void follow(BackdropDrawing* backdrop);
    std::shared_ptr<const PreparedDrawing> prepare() const;
    // What drawings alike share their picture and its texture under; empty for a picture of its own.
    QString sharedKey() const;
    // The picture made ready for its nodes, or, when a drawing alike made it lately, shared.
    std::shared_ptr<const PreparedDrawing> sharedPrepared(const QString& key) const;
    // The picture's texture in the window, shared with the drawings alike that show it there.
    std::shared_ptr<QSGTexture> textureOf(const QString& key, const PreparedDrawing& prepared) const;

    bool stale_ = true;
    // Whether the nodes sample without smoothing, and whether they must be told again; written
    // while the scene is synchronised.
    bool sharp_ = false;
    bool samplingStale_ = false;
    QMetaObject::Connection frames_;
    bool overBackdrop_ = false;
    QColor beneath_ = Qt::transparent;
    std::vector<QRectF> opaque_;
    QPointer<BackdropDrawing> followed_;
    // The window's; set on the GUI thread, read on the render thread while the scene is synchronised.
    QPointer<WindowTextures> textures_;
};

}  // namespace sentora
