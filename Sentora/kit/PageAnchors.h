#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <vector>

class QQuickItem;

namespace sentora {

class HelpAnchors;

// Names a control that the help can point at: `HelpAnchor.name: "protection.killSwitch"` on any
// item of a page (with `HelpAnchor.radius`, its corners, 20 unless told). A page scroll finds the
// control by that name; while the help highlights the name, the control wears the glowing
// outline and the "Here" badge (HelpHighlight), 6 points outside it.
class HelpAnchor : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("HelpAnchor is set on an item: HelpAnchor.name")
    QML_ATTACHED(HelpAnchor)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(bool highlighted READ highlighted NOTIFY highlightedChanged)

public:
    explicit HelpAnchor(QObject* parent = nullptr);
    ~HelpAnchor() override;
    static HelpAnchor* qmlAttachedProperties(QObject* object) { return new HelpAnchor(object); }

    QString name() const { return name_; }
    void setName(const QString& name);
    double radius() const { return radius_; }
    void setRadius(double radius);
    bool highlighted() const { return highlighted_; }
    // The control that carries it.
    QQuickItem* item() const;

Q_SIGNALS:
    void nameChanged();
    void radiusChanged();
    void highlightedChanged();

private:
    friend class HelpAnchors;
    void follow(const QString& highlight);
    void showOutline(bool shown);

    QString name_;
    double radius_ = 20;
    bool highlighted_ = false;
    QPointer<HelpAnchors> registry_;
    QPointer<QQuickItem> outline_;
};

// Every anchor of an engine's views and the name highlighted now: `HelpAnchors.highlight`, which
// the main window binds to the help's highlight. Anchors join it when they are named.
class HelpAnchors : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString highlight READ highlight WRITE setHighlight NOTIFY highlightChanged)

public:
    using QObject::QObject;

    QString highlight() const { return highlight_; }
    void setHighlight(const QString& highlight);

    // The controls that carry `name`, in the order they were named.
    std::vector<QQuickItem*> items(const QString& name) const;
    // The registry of the engine that made `object`; none outside an engine.
    static HelpAnchors* of(QObject* object);

Q_SIGNALS:
    void highlightChanged();

private:
    friend class HelpAnchor;
    void add(HelpAnchor* anchor);
    void remove(HelpAnchor* anchor);

    QString highlight_;
    std::vector<QPointer<HelpAnchor>> anchors_;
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
