/*
 * Binds the wrapping arithmetic of FlowRowLayout to Qt Quick items. Changes to the children, the
 * spacing or the width only ask for a polish, and Qt then calls updatePolish once before the next
 * frame, however many requests came in. That one pass sets the row's implicit height and every
 * shown child's position and size.
 */
#include "setup/FlowRow.h"

#include <optional>
#include <vector>

#include "setup/FlowRowLayout.h"

namespace sentora {

FlowRow::FlowRow(QQuickItem* parent) : QQuickItem(parent) {}

void FlowRow::setSpacing(double spacing) {
    if (spacing_ == spacing) return;
    spacing_ = spacing;
    polish();
    Q_EMIT spacingChanged();
}

void FlowRow::itemChange(ItemChange change, const ItemChangeData& data) {
    if (change == ItemChildAddedChange) {
        auto* child = data.item;
        // The layout reads implicit sizes and visibility, so these are the child's changes that
        // matter. Its actual size is set by the row itself.
        connect(child, &QQuickItem::implicitWidthChanged, this, &QQuickItem::polish);
        connect(child, &QQuickItem::implicitHeightChanged, this, &QQuickItem::polish);
        connect(child, &QQuickItem::visibleChanged, this, &QQuickItem::polish);
        polish();
    } else if (change == ItemChildRemovedChange) {
        // Ends every connection from the child to this row; otherwise a child moved to another
        // parent would still cause layouts here.
        disconnect(data.item, nullptr, this, nullptr);
        polish();
    }
    QQuickItem::itemChange(change, data);
}

void FlowRow::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // The height is left out because the layout produces it: updatePolish sets the implicit
    // height, and answering that change would only repeat the same work.
    if (newGeometry.width() != oldGeometry.width()) polish();
}

void FlowRow::updatePolish() {
    std::vector<QQuickItem*> shown;
    std::vector<FlowRowLayout::Size> sizes;
    for (auto* child : childItems()) {
        // A repeater stands in the list of children but takes no room.
        if (!child->isVisible() || child->inherits("QQuickRepeater")) continue;
        shown.push_back(child);
        sizes.push_back({child->implicitWidth(), child->implicitHeight()});
    }
    // A row that has no width yet counts as having no proposal, so it is laid out at the default
    // 600 until a real width arrives.
    const std::optional<double> proposed = width() > 0 ? std::optional(width()) : std::nullopt;
    setImplicitHeight(FlowRowLayout::size(sizes, proposed, spacing_).height);
    const double right = proposed.value_or(FlowRowLayout::defaultWidth);
    const auto corners = FlowRowLayout::place(sizes, 0, 0, right, spacing_);
    // shown, sizes and corners run in step: entry i in each belongs to the same child.
    for (std::size_t i = 0; i < shown.size(); ++i) {
        shown[i]->setPosition({corners[i].x, corners[i].y});
        shown[i]->setSize({sizes[i].width, sizes[i].height});
    }
}

}  // namespace sentora
