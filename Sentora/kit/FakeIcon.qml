import QtQuick
import Sentora.Kit

// An app-icon tile: a symbol in white on a glossy coloured squircle (or disc) over a darker rim.
// It is `size` wide and, with the rim's room below it, a little taller. Decorative only.
Item {
    id: icon

    property string symbol
    property iconPalette palette: IconPalettes.violet
    property real size: 44
    // "squircle" or "circle".
    property string shape: "squircle"
    property real symbolScale: 0.46

    implicitWidth: size
    implicitHeight: drawing.viewHeight
    Accessible.ignored: true

    TileDrawing {
        id: drawing
        x: -margin
        y: -margin
        width: implicitWidth
        height: implicitHeight
        symbol: icon.symbol
        palette: icon.palette
        size: icon.size
        circle: icon.shape === "circle"
        symbolScale: icon.symbolScale
    }
}
