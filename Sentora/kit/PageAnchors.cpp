/*
 * Lets help text point at named controls: it outlines those that match the current highlight and
 * works out how far a page must scroll to show one. A `HelpAnchor` joins its engine's
 * `HelpAnchors` registry when first named, and the registry passes each new highlight to its
 * anchors. `PageAnchors` does not use the registry; it searches a page's item tree for the name.
 */
#include "kit/PageAnchors.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <algorithm>

namespace sentora {

HelpAnchor::HelpAnchor(QObject* parent) : QObject(parent) {}

HelpAnchor::~HelpAnchor() {
    if (registry_) registry_->remove(this);
}

QQuickItem* HelpAnchor::item() const { return qobject_cast<QQuickItem*>(parent()); }

void HelpAnchor::setName(const QString& name) {
    if (name_ == name) return;
    name_ = name;
    // Registration happens once, with the first name; a later rename keeps the entry.
    if (!registry_) {
        registry_ = HelpAnchors::of(parent());
        if (registry_) registry_->add(this);
    }
    Q_EMIT nameChanged();
    // A highlight set before this anchor got its name takes effect here, and a rename can end one.
    follow(registry_ ? registry_->highlight() : QString());
}

void HelpAnchor::setRadius(double radius) {
    if (radius_ == radius) return;
    radius_ = radius;
    if (outline_) outline_->setProperty("radius", radius_);
    Q_EMIT radiusChanged();
}

void HelpAnchor::follow(const QString& highlight) {
    // Without the check for an empty name, an empty highlight would match every unnamed anchor.
    const bool highlighted = !name_.isEmpty() && highlight == name_;
    if (highlighted == highlighted_) return;
    highlighted_ = highlighted;
    showOutline(highlighted);
    Q_EMIT highlightedChanged();
}

// The outline is made the first time the control is highlighted and then kept, fading in and
// out with the highlight; a child of the control, it moves with it when the page scrolls.
void HelpAnchor::showOutline(bool shown) {
    auto* control = item();
    if (!control) return;
    if (!outline_ && shown) {
        auto* engine = qmlEngine(control);
        if (!engine) return;
        QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/qt/qml/Sentora/Kit/HelpHighlight.qml")));
        auto* made = qobject_cast<QQuickItem*>(
            component.createWithInitialProperties({{"radius", radius_}}, qmlContext(control)));
        if (!made) return;
        // The object parent owns the outline and deletes it with the control; the item parent
        // places it in the scene.
        made->setParent(control);
        made->setParentItem(control);
        outline_ = made;
    }
    if (outline_) outline_->setProperty("shown", shown);
}

void HelpAnchors::setHighlight(const QString& highlight) {
    if (highlight_ == highlight) return;
    highlight_ = highlight;
    for (const auto& anchor : anchors_) {
        if (anchor) anchor->follow(highlight_);
    }
    Q_EMIT highlightChanged();
}

// Several controls may share a name; anchors whose parent is no item are left out.
std::vector<QQuickItem*> HelpAnchors::items(const QString& name) const {
    std::vector<QQuickItem*> found;
    for (const auto& anchor : anchors_) {
        if (anchor && anchor->name() == name && anchor->item()) found.push_back(anchor->item());
    }
    return found;
}

HelpAnchors* HelpAnchors::of(QObject* object) {
    auto* engine = object ? qmlEngine(object) : nullptr;
    if (!engine) return nullptr;
    // The type id is looked up once, while the instance is asked of the object's own engine.
    static const int type = qmlTypeId("Sentora.Kit", 1, 0, "HelpAnchors");
    return engine->singletonInstance<HelpAnchors*>(type);
}

void HelpAnchors::add(HelpAnchor* anchor) {
    std::erase_if(anchors_, [](const QPointer<HelpAnchor>& kept) { return kept.isNull(); });
    anchors_.emplace_back(anchor);
}

void HelpAnchors::remove(HelpAnchor* anchor) {
    // An anchor calls this from its destructor, when guarded pointers to it are not yet null, so
    // it is also compared by address.
    std::erase_if(anchors_, [&](const QPointer<HelpAnchor>& kept) { return kept.isNull() || kept == anchor; });
}

QQuickItem* PageAnchors::find(QQuickItem* root, const QString& name) {
    if (!root || name.isEmpty()) return nullptr;
    // False means that no attached object is created for items without one. The search goes depth
    // first and returns the first match.
    const auto* anchor = qobject_cast<HelpAnchor*>(qmlAttachedPropertiesObject<HelpAnchor>(root, false));
    if (anchor && anchor->name() == name) return root;
    for (QQuickItem* child : root->childItems()) {
        if (auto* found = find(child, name)) return found;
    }
    return nullptr;
}

// A control at 900, 100 high, in a viewport of 600 over content of 2000 gives 900 + 50 - 300 =
// 650. One at 100 would give -150 and stops at 0, as does content shorter than the viewport.
double PageAnchors::centredOffset(double start, double extent, double viewport, double content) {
    const double furthest = std::max(0.0, content - viewport);
    return std::clamp(start + extent / 2 - viewport / 2, 0.0, furthest);
}

// Returns -1 when there is nothing to scroll to, which no real offset can be.
double PageAnchors::scrollTarget(QQuickItem* flickable, const QString& name) const {
    if (!flickable) return -1;
    auto* content = flickable->property("contentItem").value<QQuickItem*>();
    QQuickItem* target = find(content, name);
    if (!target) return -1;
    // Mapped to the content item, the area does not depend on how deeply the control is nested or
    // how far the page is scrolled.
    const QRectF area = target->mapRectToItem(content, target->boundingRect());
    return centredOffset(area.top(), area.height(), flickable->height(),
                         flickable->property("contentHeight").toDouble());
}

}  // namespace sentora
