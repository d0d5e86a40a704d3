import QtQuick
import QtQuick.Shapes
import Sentora.Kit

// The violet background of sheets and the About window, filling its parent: a diagonal fall from
// the top-leading to the bottom-trailing corner.
Shape {
    id: sheet

    anchors.fill: parent
    Accessible.ignored: true

    ShapePath {
        strokeWidth: -1
        strokeColor: "transparent"
        fillGradient: LinearGradient {
            x1: 0
            y1: 0
            x2: sheet.width
            y2: sheet.height
            GradientStop { position: 0; color: Theme.sheetTop }
            GradientStop { position: 0.45; color: Theme.sheetMiddle }
            GradientStop { position: 1; color: Theme.sheetBottom }
        }
        startX: 0
        startY: 0
        PathLine { x: sheet.width; y: 0 }
        PathLine { x: sheet.width; y: sheet.height }
        PathLine { x: 0; y: sheet.height }
        PathLine { x: 0; y: 0 }
    }
}
