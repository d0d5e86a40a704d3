/*
 * Works out an inherited flag for items and keeps it cached in `value_`. Setting, resetting or
 * reparenting first refreshes the object itself, then walks down to the attached objects that may
 * inherit from it. Each of those resolves anew by climbing to the nearest setter, so `own_` must
 * be changed before the walk.
 */
#include "kit/SnapshotMode.h"

#include <QQmlEngine>
#include <QQuickItem>

#include "kit/KitEnvironment.h"

namespace sentora {
namespace {

SnapshotMode* attachedTo(QQuickItem* item) {
    // Passing false keeps the lookup from creating an attached object on the items it visits.
    return qobject_cast<SnapshotMode*>(qmlAttachedPropertiesObject<SnapshotMode>(item, false));
}

bool engineSnapshotMode(QObject* object) {
    QQmlEngine* engine = qmlEngine(object);
    if (!engine) return false;
    const int type = qmlTypeId("Sentora.Kit", 1, 0, "KitEnvironment");
    auto* environment = type >= 0 ? engine->singletonInstance<KitEnvironment*>(type) : nullptr;
    return environment && environment->snapshotMode();
}

}  // namespace

SnapshotMode::SnapshotMode(QObject* owner) : QObject(owner), item_(qobject_cast<QQuickItem*>(owner)) {
    watchParent();
    value_ = resolve();
}

SnapshotMode* SnapshotMode::qmlAttachedProperties(QObject* object) { return new SnapshotMode(object); }

void SnapshotMode::setValue(bool value) {
    // An unset `own_` differs from false too, so setting false is recorded and shields the subtree
    // from a true above.
    if (own_ == value) return;
    own_ = value;
    refresh();
    refreshBelow(item_);
}

void SnapshotMode::resetValue() {
    if (!own_) return;
    own_.reset();
    refresh();
    refreshBelow(item_);
}

bool SnapshotMode::resolve() const {
    if (own_) return *own_;
    for (QQuickItem* above = item_ ? item_->parentItem() : nullptr; above; above = above->parentItem()) {
        if (auto* setter = attachedTo(above); setter && setter->own_) return *setter->own_;
    }
    return engineSnapshotMode(parent());
}

void SnapshotMode::refresh() {
    const bool now = resolve();
    if (now == value_) return;
    value_ = now;
    Q_EMIT valueChanged();
}

void SnapshotMode::refreshBelow(QQuickItem* item) {
    if (!item) return;
    for (QQuickItem* child : item->childItems()) {
        auto* reader = attachedTo(child);
        // A setter below holds its subtree whatever changes above it.
        if (reader && reader->own_) continue;
        if (reader) reader->refresh();
        // Goes on below a child without an attached object, as deeper items may have one.
        refreshBelow(child);
    }
}

void SnapshotMode::watchParent() {
    if (!item_) return;
    parentWatch_ = connect(item_, &QQuickItem::parentChanged, this, [this] {
        refresh();
        refreshBelow(item_);
    });
}

}  // namespace sentora
