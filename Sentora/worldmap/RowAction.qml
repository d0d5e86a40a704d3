import QtQuick
import QtQuick.Controls
import Sentora.Kit

// A small icon button of a country row.
Rectangle {
    id: button

    property string symbol
    property bool active: false
    property string help
    signal clicked()

    width: 28
    height: 22
    radius: 7
    color: active ? Qt.rgba(124 / 255, 58 / 255, 237 / 255, 0.35) : Qt.rgba(1, 1, 1, 0.09)
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.1)
    Accessible.role: Accessible.Button
    Accessible.name: help

    Symbol {
        anchors.centerIn: parent
        symbol: button.symbol
        pointSize: 11
        color: button.active ? Theme.accentPale : Theme.textPrimary
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
    ToolTip.visible: area.containsMouse
    ToolTip.text: help
}
