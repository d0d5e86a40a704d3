import QtQuick
import Sentora.Kit

// A small capsule tag: a title and, after it, an optional symbol. With `action` (a function
// without arguments) it is a button that lights up under the pointer; without, a plain label.
Item {
    id: chip

    property string title
    property string symbol
    property var action: null
    // Shows the pointer's look without a pointer (still pictures).
    property bool highlighted: false

    readonly property bool isButton: typeof action === "function"
    readonly property bool lit: isButton && (area.containsMouse || highlighted)

    implicitWidth: row.implicitWidth + 24
    implicitHeight: row.implicitHeight + 14
    Accessible.role: isButton ? Accessible.Button : Accessible.StaticText
    Accessible.name: title
    Accessible.onPressAction: if (chip.isButton) chip.action()

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: chip.lit ? Qt.rgba(1, 1, 1, 0.1) : Theme.surfaceRaised
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.1)
    }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: chip.title
            textFormat: Text.PlainText
            color: Qt.rgba(1, 1, 1, 0.9)
            font: AppFont.font(12, 500)
        }
        Symbol {
            visible: chip.symbol !== ""
            anchors.verticalCenter: parent.verticalCenter
            symbol: chip.symbol
            pointSize: 11
            color: Theme.textSecondary
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        enabled: chip.isButton
        hoverEnabled: chip.isButton
        cursorShape: chip.isButton ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: chip.action()
    }
}
