#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QPointer>
#include <QQuickItem>
#include <QSGTextureProvider>
#include <atomic>
#include <vector>

#include "kit/BackdropPicture.h"

namespace sentora {

class BandedDrawing;
class BackdropDrawingTestPeer;

// The security mode's backdrop (BackdropLook) painted into one image and shown as one texture,
// stretched smoothly: the picture changes so slowly across the item that one picture pixel in
// `pixelsPerPicturePixel` each way loses nothing, and a sixteenth of the pixels is a sixteenth of
// the memory and of the painting. The picture is painted again only when the item's size, pixels
// per point or colours change: a software renderer spends more on the two radial glows than on
// everything drawn over them, and a panel changing its content would pay for them again every
// frame.
//
// The plates that lie on it and draw its picture themselves (BandedDrawing::overBackdrop) read
// it as this item's texture; beneath their insides the backdrop leaves a hole, or the renderer
// would shade every pixel there twice. Where those plates lie is measured again before every
// frame is drawn, so a page that scrolls moves the holes with its plates; a plate that is
// hidden, fading or cut off by a clip leaves the backdrop whole beneath it.
class BackdropDrawing : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor topColor READ topColor WRITE setTopColor NOTIFY lookChanged)
    Q_PROPERTY(QColor glowColor READ glowColor WRITE setGlowColor NOTIFY lookChanged)
    Q_PROPERTY(QColor sparkColor READ sparkColor WRITE setSparkColor NOTIFY lookChanged)

public:
    static constexpr int pixelsPerPicturePixel = 4;

    explicit BackdropDrawing(QQuickItem* parent = nullptr);

    QColor topColor() const { return look_.top; }
    void setTopColor(const QColor& colour) { change(&BackdropLook::top, colour); }
    QColor glowColor() const { return look_.glow; }
    void setGlowColor(const QColor& colour) { change(&BackdropLook::glow, colour); }
    QColor sparkColor() const { return look_.spark; }
    void setSparkColor(const QColor& colour) { change(&BackdropLook::spark, colour); }

    // A plate that draws the backdrop's picture under its inside; called while the scene is
    // synchronised (the GUI thread waits).
    void holdPlate(BandedDrawing* plate);

    // The picture's texture, once it is drawn; on the render thread only.
    bool isTextureProvider() const override { return true; }
    QSGTextureProvider* textureProvider() const override { return picture_; }

Q_SIGNALS:
    void lookChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    friend class BackdropDrawingTestPeer;

    template <typename Value>
    void change(Value BackdropLook::*field, const Value& value) {
        if (look_.*field == value) return;
        look_.*field = value;
        Q_EMIT lookChanged();
        update();
    }
    void measureHoles();
    std::vector<QRectF> holesNow() const;

    BackdropLook look_;
    std::vector<QPointer<BandedDrawing>> plates_;
    std::vector<QRectF> holes_;
    QMetaObject::Connection frames_;
    // Owned by the scene graph's node, which goes on the render thread.
    QPointer<QSGTextureProvider> picture_;
    // Painted on the render thread, read by tests on the GUI thread.
    std::atomic<int> picturesPainted_ = 0;
};

}  // namespace sentora
