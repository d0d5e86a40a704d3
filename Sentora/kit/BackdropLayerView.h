#pragma once

#include <QtQml/qqmlregistration.h>
#include <QPointer>
#include <QQuickItem>
#include <vector>

namespace sentora {

class BandedDrawing;

// Shows the backdrop's layer (as its layer effect: `source` is the layer), opaque unless
// `blending`, except under the insides of the plates that lie on it and draw the backdrop's
// picture themselves (BandedDrawing::overBackdrop): there the renderer would shade every pixel
// twice. Where those plates lie is measured again before every frame is drawn, so a page that
// scrolls moves the holes with its plates; a plate that is hidden, fading or cut off by a clip
// leaves the backdrop whole beneath it.
class BackdropLayerView : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(bool blending READ blending WRITE setBlending NOTIFY blendingChanged)

public:
    explicit BackdropLayerView(QQuickItem* parent = nullptr);

    QObject* source() const { return source_; }
    void setSource(QObject* source);
    bool blending() const { return blending_; }
    void setBlending(bool on);

    // A plate that draws the backdrop's picture under its inside; called while the scene is
    // synchronised (the GUI thread waits).
    void holdPlate(BandedDrawing* plate);

    QSGTextureProvider* layer() const;

Q_SIGNALS:
    void sourceChanged();
    void blendingChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void measureHoles();
    std::vector<QRectF> holesNow() const;

    QPointer<QObject> source_;
    bool blending_ = false;
    std::vector<QPointer<BandedDrawing>> plates_;
    std::vector<QRectF> holes_;
    QMetaObject::Connection frames_;
};

}  // namespace sentora
