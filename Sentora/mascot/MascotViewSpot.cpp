#include "mascot/MascotViewSpot.h"

#include <QQuickWindow>

#include "mascot/MascotView.h"

namespace sentora {

MascotViewSpot::MascotViewSpot(QQuickItem* parent) : QQuickItem(parent) {}

MascotViewSpot::~MascotViewSpot() {
    for (const auto& watch : ancestorWatches_) disconnect(watch);
    disconnect(viewWatch_);
    giveBack();
}

void MascotViewSpot::setView(MascotView* view) {
    if (view == view_) return;
    giveBack();
    disconnect(viewWatch_);
    view_ = view;
    // A view given back by another spot is free for this one; one taken away is no longer here.
    if (view_) viewWatch_ = connect(view_, &QQuickItem::parentChanged, this, &MascotViewSpot::reconsider);
    reconsider();
    Q_EMIT viewChanged();
}

QQuickItem* MascotViewSpot::viewItem() const { return view_; }
void MascotViewSpot::setViewItem(QQuickItem* item) { setView(qobject_cast<MascotView*>(item)); }

void MascotViewSpot::componentComplete() {
    QQuickItem::componentComplete();
    watchAncestors();
    reconsider();
}

void MascotViewSpot::itemChange(ItemChange change, const ItemChangeData& data) {
    QQuickItem::itemChange(change, data);
    if (change == ItemParentHasChanged || change == ItemSceneChange) {
        watchAncestors();
        reconsider();
    }
}

void MascotViewSpot::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (holding_) view_->setSize(size());
}

// An ancestor's children change before anything below it leaves the window, so the view can still
// go back to its owner within the same window.
void MascotViewSpot::watchAncestors() {
    for (const auto& watch : ancestorWatches_) disconnect(watch);
    ancestorWatches_.clear();
    for (QQuickItem* item = this; item->parentItem(); item = item->parentItem()) {
        QQuickItem* parent = item->parentItem();
        ancestorWatches_.push_back(connect(parent, &QQuickItem::childrenChanged, this, &MascotViewSpot::reconsider));
        ancestorWatches_.push_back(connect(parent, &QQuickItem::parentChanged, this, [this] {
            watchAncestors();
            reconsider();
        }));
    }
}

bool MascotViewSpot::inWindow() const {
    if (!window()) return false;
    const QQuickItem* item = this;
    for (const QQuickItem* parent = item->parentItem(); parent; item = parent, parent = parent->parentItem()) {
        if (!parent->childItems().contains(item)) return false;
    }
    return item == window()->contentItem() || item == window()->contentItem()->parentItem();
}

QQuickItem* MascotViewSpot::owner() const { return view_ ? qobject_cast<QQuickItem*>(view_->parent()) : nullptr; }

void MascotViewSpot::reconsider() {
    if (holding_ && view_ && view_->parentItem() != this) setHolding(false);
    if (!isComponentComplete() || !view_ || !owner()) return;
    const bool belongs = inWindow() && window() == owner()->window();
    if (belongs && !holding_ && view_->parentItem() == owner()) take();
    if (!belongs && holding_) giveBack();
}

void MascotViewSpot::take() {
    view_->setParentItem(this);
    view_->setPosition({0, 0});
    view_->setSize(size());
    setHolding(true);
}

// The view goes home without its figure. The stage's own bindings may already be dead (a page
// being destroyed stops them), so what it asked is forgotten here.
void MascotViewSpot::giveBack() {
    if (!holding_) return;
    setHolding(false);
    if (!view_) return;
    view_->forgetRequest();
    if (owner()) view_->setParentItem(owner());
}

void MascotViewSpot::setHolding(bool holding) {
    if (holding == holding_) return;
    holding_ = holding;
    Q_EMIT holdingChanged();
    // What the stage binds to `holding` applies at once: the view's first frame here shows it.
    if (holding_) view_->applyRequest();
}

}  // namespace sentora
