#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>

#include "security/SecurityLevel.h"

namespace sentora {

// The colours of a security mode's backdrop: `glow` lights the top towards the trailing side,
// `top` starts the fall to the backdrop's base colour, `spark` lights the bottom-leading corner.
struct ModeColors {
    Q_GADGET
    QML_VALUE_TYPE(modeColors)
    Q_PROPERTY(QColor glow MEMBER glow)
    Q_PROPERTY(QColor top MEMBER top)
    Q_PROPERTY(QColor spark MEMBER spark)

public:
    QColor glow;
    QColor top;
    QColor spark;

    friend bool operator==(const ModeColors&, const ModeColors&) = default;

    // The mode's own colours.
    static ModeColors of(tolva::SecurityLevel level);
    // The red that every mode turns while the kill switch is on.
    static const ModeColors killSwitch;
    // What a backdrop draws: the kill-switch red when `alert`, else the mode's colours.
    static ModeColors backdrop(tolva::SecurityLevel level, bool alert) { return alert ? killSwitch : of(level); }
};

// The backdrop's colours for QML: `Backdrops.colors("coffeeShop", killSwitch)`. A level that is
// no mode's name counts as home, as a panel without a model shows the home backdrop.
class Backdrops : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE sentora::ModeColors colors(const QString& level, bool alert) const;
};

}  // namespace sentora
