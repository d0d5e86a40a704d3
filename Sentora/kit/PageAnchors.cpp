#include "kit/PageAnchors.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <algorithm>

namespace sentora {

void HelpAnchor::setName(const QString& name) {
    if (name_ == name) return;
    name_ = name;
    Q_EMIT nameChanged();
}

QQuickItem* PageAnchors::find(QQuickItem* root, const QString& name) {
    if (!root || name.isEmpty()) return nullptr;
    const auto* anchor = qobject_cast<HelpAnchor*>(qmlAttachedPropertiesObject<HelpAnchor>(root, false));
    if (anchor && anchor->name() == name) return root;
    for (QQuickItem* child : root->childItems()) {
        if (auto* found = find(child, name)) return found;
    }
    return nullptr;
}

double PageAnchors::centredOffset(double start, double extent, double viewport, double content) {
    const double furthest = std::max(0.0, content - viewport);
    return std::clamp(start + extent / 2 - viewport / 2, 0.0, furthest);
}

double PageAnchors::scrollTarget(QQuickItem* flickable, const QString& name) const {
    if (!flickable) return -1;
    auto* content = flickable->property("contentItem").value<QQuickItem*>();
    QQuickItem* target = find(content, name);
    if (!target) return -1;
    const QRectF area = target->mapRectToItem(content, target->boundingRect());
    return centredOffset(area.top(), area.height(), flickable->height(),
                         flickable->property("contentHeight").toDouble());
}

}  // namespace sentora
