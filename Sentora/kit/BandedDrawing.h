#pragma once

#include <QImage>
#include <QQuickItem>
#include <vector>

namespace sentora {

// A kit drawing painted into an image of the item's pixels, as a painted item is, but shown
// only in its bands (see DrawingBands): the rest of the item is never shaded. The picture is
// painted again when the item's size or window changes, or after `redraw()`.
class BandedDrawing : public QQuickItem {
    Q_OBJECT

public:
    explicit BandedDrawing(QQuickItem* parent = nullptr);

    // The whole picture, at the window's pixels (Canvas::blank); a null image draws nothing.
    virtual QImage picture() const = 0;
    // Where the picture can hold colour, in the item's points, on whole pixels, not overlapping.
    virtual std::vector<QRectF> bands() const = 0;

protected:
    void redraw();

    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    bool stale_ = true;
};

}  // namespace sentora
