#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <optional>

class QQuickItem;

namespace sentora {

// Names a control that the help can point at: `HelpAnchor.name: "killSwitch"` on any item of a
// page. A page scroll finds the control by that name.
class HelpAnchor : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("HelpAnchor is set on an item: HelpAnchor.name")
    QML_ATTACHED(HelpAnchor)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)

public:
    using QObject::QObject;
    static HelpAnchor* qmlAttachedProperties(QObject* object) { return new HelpAnchor(object); }

    QString name() const { return name_; }
    void setName(const QString& name);

Q_SIGNALS:
    void nameChanged();

private:
    QString name_;
};

// Where a page scrolls to show the control a help request names: `PageAnchors.scrollTarget(…)`.
class PageAnchors : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The first item under `root`, depth first, that carries the anchor `name`; none for an
    // empty name.
    static QQuickItem* find(QQuickItem* root, const QString& name);
    // The scroll offset that centres a span of `extent` starting at `start` in a viewport of
    // `viewport`, kept within content `content` long.
    static double centredOffset(double start, double extent, double viewport, double content);

    // The content offset at which `flickable` shows the anchor `name` of its content centred;
    // -1 when its content holds no such anchor.
    Q_INVOKABLE double scrollTarget(QQuickItem* flickable, const QString& name) const;
};

}  // namespace sentora
