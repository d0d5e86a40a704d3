import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Sentora.Kit

// One device's picture: its kind's symbol on a glossy tile in the kind's colours, dimmed while
// the device is away, with a presence dot on the corner. A click opens the menu where the user
// corrects the guessed kind; `picked` hands the choice on (an empty kind: guess again).
Item {
    id: icon

    // A row of LANScanWatch.devices.
    required property var device
    // LANScanWatch.kindChoices.
    required property var kinds
    signal picked(string kind)

    function openPicker() { menu.popup(tile, 0, tile.height + 4) }

    implicitWidth: 43
    implicitHeight: 43

    Item {
        id: tile
        width: 40
        height: 40
        opacity: icon.device.online ? 1 : 0.7
        layer.enabled: !icon.device.online
        layer.effect: Desaturate { desaturation: 0.75 }

        Rectangle {
            id: face
            anchors.fill: parent
            radius: 10
            gradient: Gradient {
                orientation: Gradient.Vertical
                GradientStop { position: 0; color: icon.device.tileTop }
                GradientStop { position: 1; color: icon.device.tileBottom }
            }
        }
        Rectangle {
            anchors.fill: parent
            radius: 10
            gradient: Gradient {
                GradientStop { position: 0; color: Qt.rgba(1, 1, 1, 0.35) }
                GradientStop { position: 0.5; color: "transparent" }
            }
            border.width: 0.5
            border.color: Qt.rgba(1, 1, 1, 0.25)
        }
        Symbol {
            anchors.centerIn: parent
            symbol: icon.device.symbol
            pointSize: 18
            color: "white"
        }
    }
    DropShadow {
        z: -1
        anchors.fill: tile
        source: face
        radius: 4
        samples: 9
        verticalOffset: 2
        color: Qt.rgba(icon.device.tileBottom.r, icon.device.tileBottom.g, icon.device.tileBottom.b, 0.35)
    }
    Rectangle {
        x: tile.width - width + 3
        y: tile.height - height + 3
        width: 11
        height: 11
        radius: 5.5
        color: icon.device.online ? Theme.success : Qt.rgba(0.55, 0.55, 0.55, 1)
        border.width: 2
        border.color: Theme.windowFill
    }

    MouseArea {
        id: pointer
        anchors.fill: tile
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: icon.openPicker()
    }
    ToolTip.visible: pointer.containsMouse && !menu.visible
    ToolTip.delay: 600
    ToolTip.text: icon.device.pickerHelp
    Accessible.role: Accessible.Button
    Accessible.name: icon.device.pickerHelp

    // The kit's dark menu: the heading, a row a kind with its symbol, and the way back to the guess.
    component KindItem: MenuItem {
        id: entry
        property string symbol
        property bool heading: false
        enabled: !heading
        implicitHeight: 26
        contentItem: Row {
            leftPadding: 4
            spacing: 8
            Symbol {
                visible: entry.symbol !== ""
                anchors.verticalCenter: parent.verticalCenter
                symbol: entry.symbol
                pointSize: 11
                color: Theme.textPrimary
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: entry.text
                textFormat: Text.PlainText
                font: entry.heading ? AppFont.font(11, 600) : AppFont.font(12)
                color: entry.heading ? Theme.textTertiary : Theme.textPrimary
            }
        }
        background: Rectangle {
            radius: 5
            color: entry.highlighted ? Theme.accent : "transparent"
        }
    }

    Menu {
        id: menu
        objectName: "kindMenu"
        padding: 4
        background: Rectangle {
            implicitWidth: 240
            radius: 8
            color: Theme.surfaceRaised
            border.width: 1
            border.color: Theme.stroke
        }
        KindItem { text: qsTr("Type"); heading: true }
        Instantiator {
            model: icon.kinds
            delegate: KindItem {
                required property var modelData
                text: modelData.name
                symbol: modelData.symbol
                onTriggered: icon.picked(modelData.kind)
            }
            onObjectAdded: (index, item) => menu.insertItem(index + 1, item)
            onObjectRemoved: (index, item) => menu.removeItem(item)
        }
        KindItem {
            visible: icon.device.chosenKind
            height: visible ? implicitHeight : 0
            text: qsTr("Let Vigila guess")
            symbol: "sparkles"
            onTriggered: icon.picked("")
        }
    }
}
