import QtQuick
import QtQuick.Controls
import Sentora.Kit

// One of the quick review's round answer buttons: its symbol, bold, in its colour, on a faint
// disc of the colour ringed by a thin line of it.
AbstractButton {
    id: button

    property string symbol
    property color tint: Theme.textPrimary
    property real diameter: 56
    property string help

    implicitWidth: diameter
    implicitHeight: diameter
    hoverEnabled: true
    ToolTip.visible: hovered && help !== ""
    ToolTip.text: help

    background: Rectangle {
        radius: button.diameter / 2
        color: Qt.rgba(button.tint.r, button.tint.g, button.tint.b, 0.12)
        border.width: 1.5
        border.color: Qt.rgba(button.tint.r, button.tint.g, button.tint.b, 0.5)
    }
    contentItem: Item {
        Symbol {
            anchors.centerIn: parent
            symbol: button.symbol
            pointSize: button.diameter * 0.36
            color: button.tint
        }
    }
}
