import QtQuick
import Sentora.Kit

// A pop-up picker's face without behaviour: an optional symbol, the current choice and the
// up-and-down chevron at the trailing edge, on a faint rounded plate 22 points high. It takes
// the width it is given.
Item {
    id: drawing

    property string title
    property string symbol

    // Between the title and the chevron: the flexible space, at least 4 points, and the row's
    // spacing of 6 on either side of it.
    readonly property real leastGap: 6 + 4 + 6

    implicitWidth: 8 + (glyph.visible ? glyph.width + 6 : 0) + label.implicitWidth + leastGap + chevron.width + 8
    implicitHeight: 22

    Rectangle {
        anchors.fill: parent
        radius: 6
        color: Qt.rgba(1, 1, 1, 0.08)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.08)
    }
    Row {
        id: row
        x: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6
        Symbol {
            id: glyph
            visible: drawing.symbol !== ""
            anchors.verticalCenter: parent.verticalCenter
            symbol: drawing.symbol
            pointSize: 11
            color: Theme.textPrimary
        }
        Text {
            id: label
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, Math.min(implicitWidth, drawing.width - 8 - (glyph.visible ? glyph.width + 6 : 0)
                                        - drawing.leastGap - chevron.width - 8))
            text: drawing.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Theme.textPrimary
            font: AppFont.font(12)
        }
    }
    Symbol {
        id: chevron
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        symbol: "chevron.up.chevron.down"
        pointSize: 9
        color: Theme.textSecondary
    }
}
