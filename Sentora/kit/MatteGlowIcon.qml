import QtQuick
import Sentora.Kit

// A symbol on a small dark matte tile, `size` points square: dim white when off, lit in the
// `color` pair's gradient with a glow when `on`. Switching fades over a quarter second, at once
// when motion is reduced. Decorative only.
Item {
    id: icon

    property string symbol
    property glowColor color: GlowColors.rose
    property real size: 36
    property bool on: false

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    MatteGlowIconDrawing {
        x: -margin
        y: -margin
        width: implicitWidth
        height: implicitHeight
        symbol: icon.symbol
        color: icon.color
        size: icon.size
        lit: icon.on ? 1 : 0
        reduceTransparency: KitEnvironment.reduceTransparency
        Behavior on lit {
            enabled: !KitEnvironment.reduceMotion && !KitEnvironment.snapshotMode
            NumberAnimation { duration: 250; easing.type: Easing.InOutQuad }
        }
    }
}
