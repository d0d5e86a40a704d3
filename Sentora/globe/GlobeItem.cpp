/*
 * Paints the last frame it was given: setFrame stores it and requests a repaint, and paint draws
 * from that copy.
 */
#include "globe/GlobeItem.h"

#include <QPainter>
#include <QQuickWindow>

#include "globe/PainterCanvas.h"

namespace sentora {

GlobeItem::GlobeItem(QQuickItem* parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

void GlobeItem::setFrame(GlobeRenderer frame, GlobeOverlays overlays) {
    frame_ = std::move(frame);
    overlays_ = std::move(overlays);
    update();
}

void GlobeItem::paint(QPainter* painter) {
    painter->setRenderHint(QPainter::Antialiasing);
    // Read at each paint, as the window can change screens between frames.
    if (window() != nullptr) frame_.devicePixelRatio = window()->effectiveDevicePixelRatio();
    PainterCanvas canvas(*painter, &scratch_, &memo_);
    overlays_.draw(canvas, frame_, cache_);
}

}  // namespace sentora
