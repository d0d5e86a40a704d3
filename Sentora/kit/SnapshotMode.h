#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <optional>

class QQuickItem;

namespace sentora {

// Whether a view is drawn for a still picture rather than a live window, as the views below an
// item inherit it: an item sets `SnapshotMode.value` for its own subtree, an inner setting holds
// for the inner subtree only, and an item below no setter reads the engine's own choice
// (`KitEnvironment.snapshotMode`, false in a live window). Read in QML as `SnapshotMode.value`.
class SnapshotMode : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Read SnapshotMode.value on an item")
    QML_ATTACHED(SnapshotMode)
    Q_PROPERTY(bool value READ value WRITE setValue RESET resetValue NOTIFY valueChanged)

public:
    explicit SnapshotMode(QObject* owner);

    static SnapshotMode* qmlAttachedProperties(QObject* object);

    bool value() const { return value_; }
    void setValue(bool value);
    void resetValue();

Q_SIGNALS:
    void valueChanged();

private:
    // What the item reads now: its own setting, else its nearest setting ancestor's, else the
    // engine's.
    bool resolve() const;
    void refresh();
    // Tells the items below `item` that read through it.
    static void refreshBelow(QQuickItem* item);
    void watchParent();

    QPointer<QQuickItem> item_;
    std::optional<bool> own_;
    bool value_ = false;
    QMetaObject::Connection parentWatch_;
};

}  // namespace sentora
