#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>

namespace sentora {

// The two colours that light a matte glow icon: its symbol runs from `top` to `bottom`, and
// `top` also tints the light its tile casts.
struct GlowColor {
    Q_GADGET
    QML_VALUE_TYPE(glowColor)
    Q_PROPERTY(QColor top MEMBER top)
    Q_PROPERTY(QColor bottom MEMBER bottom)

public:
    QColor top;
    QColor bottom;

    friend bool operator==(const GlowColor&, const GlowColor&) = default;

    static const GlowColor rose, amber, emerald, skyViolet, orange, roseFuchsia, cyanBlue;
};

// The seven pairs for QML: `GlowColors.rose`.
class GlowColors : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(sentora::GlowColor rose MEMBER rose_ CONSTANT)
    Q_PROPERTY(sentora::GlowColor amber MEMBER amber_ CONSTANT)
    Q_PROPERTY(sentora::GlowColor emerald MEMBER emerald_ CONSTANT)
    Q_PROPERTY(sentora::GlowColor skyViolet MEMBER skyViolet_ CONSTANT)
    Q_PROPERTY(sentora::GlowColor orange MEMBER orange_ CONSTANT)
    Q_PROPERTY(sentora::GlowColor roseFuchsia MEMBER roseFuchsia_ CONSTANT)
    Q_PROPERTY(sentora::GlowColor cyanBlue MEMBER cyanBlue_ CONSTANT)
    Q_PROPERTY(QStringList names READ names CONSTANT)

public:
    using QObject::QObject;
    QStringList names() const;
    // The pair of that name; rose for a name that is not one.
    Q_INVOKABLE sentora::GlowColor named(const QString& name) const;

private:
    GlowColor rose_ = GlowColor::rose;
    GlowColor amber_ = GlowColor::amber;
    GlowColor emerald_ = GlowColor::emerald;
    GlowColor skyViolet_ = GlowColor::skyViolet;
    GlowColor orange_ = GlowColor::orange;
    GlowColor roseFuchsia_ = GlowColor::roseFuchsia;
    GlowColor cyanBlue_ = GlowColor::cyanBlue;
};

}  // namespace sentora
