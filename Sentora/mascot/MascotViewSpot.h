#pragma once

#include <QtQml/qqmlregistration.h>
#include <QPointer>
#include <QQuickItem>
#include <vector>

namespace sentora {

class MascotView;

// Where a window's one 3D mascot view shows: while this spot belongs to the view's window and the
// view is free (at its owner, its QObject parent), the view is the spot's child and fills it;
// before the spot leaves the window (its page destroyed or taken out), the view goes back to its
// owner. The view so never leaves its window: Qt Quick 3D's threaded renderer can crash when a 3D
// view is made, destroyed or taken from a window while that window draws.
class MascotViewSpot : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* view READ viewItem WRITE setViewItem NOTIFY viewChanged)
    // True while the view is here: what the spot's stage asks of the view holds only then.
    Q_PROPERTY(bool holding READ holding NOTIFY holdingChanged)

public:
    explicit MascotViewSpot(QQuickItem* parent = nullptr);
    ~MascotViewSpot() override;

    MascotView* view() const { return view_; }
    void setView(MascotView* view);
    QQuickItem* viewItem() const;
    void setViewItem(QQuickItem* item);
    bool holding() const { return holding_; }

Q_SIGNALS:
    void viewChanged();
    void holdingChanged();

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData& data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    // Takes the view or gives it back, as where the spot stands now says.
    void reconsider();
    // Every link from here up to the window's root still holds: an item taken out of its parent
    // is already gone from the parent's children while it still names its parent and window.
    bool inWindow() const;
    QQuickItem* owner() const;
    void watchAncestors();
    void take();
    void giveBack();
    void setHolding(bool holding);

    QPointer<MascotView> view_;
    QMetaObject::Connection viewWatch_;
    std::vector<QMetaObject::Connection> ancestorWatches_;
    bool holding_ = false;
};

}  // namespace sentora
