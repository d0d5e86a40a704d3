import QtQuick
import Sentora.Kit

// A symbol on a tinted glass disc, `size` across: a bubble drawn over what lies behind it, solid
// with less transparency. Decorative only.
Item {
    id: icon

    property string symbol
    property real size: 32
    property color tint: Theme.accent

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    GlassIconDrawing {
        x: -margin
        y: -margin
        width: implicitWidth
        height: implicitHeight
        symbol: icon.symbol
        size: icon.size
        tint: icon.tint
        solid: KitEnvironment.reduceTransparency
    }
}
