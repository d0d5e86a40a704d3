#pragma once

#include <QQuickPaintedItem>

#include "globe/GlobeCache.h"
#include "globe/GlobeOverlays.h"
#include "globe/GlobeRenderer.h"
#include "globe/PaintMemo.h"
#include "globe/SoftRaster.h"

namespace sentora {

// The globe on screen: paints the frame it was last given, with its overlays, and keeps the
// view's cache between frames. It draws only when handed a new frame.
class GlobeItem : public QQuickPaintedItem {
    Q_OBJECT

public:
    explicit GlobeItem(QQuickItem* parent = nullptr);

    void setFrame(GlobeRenderer frame, GlobeOverlays overlays);
    const GlobeRenderer& frame() const { return frame_; }
    GlobeCache& cache() { return cache_; }

    // QQuickPaintedItem
    void paint(QPainter* painter) override;

private:
    GlobeRenderer frame_;
    GlobeOverlays overlays_;
    GlobeCache cache_;
    SoftRaster::Scratch scratch_;
    PaintMemo memo_;
};

}  // namespace sentora
