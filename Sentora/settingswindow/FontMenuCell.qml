import QtQuick
import QtQuick.Controls
import Sentora.Kit

// One cell of the custom fonts table: a menu button titled with the font in force, drawn in that
// font's own face; its items are the fonts offered, each in its own face, the current one
// checked. `cell` is a map of title, font and options (maps of id, title, font and checked).
Item {
    id: button

    property var cell
    signal chosen(string id)

    implicitWidth: Math.max(120, label.implicitWidth + 16)
    implicitHeight: Math.max(label.implicitHeight, 15) + 10
    activeFocusOnTab: !KitEnvironment.snapshotMode

    Accessible.role: Accessible.ComboBox
    Accessible.name: button.cell ? button.cell.title : ""
    Accessible.onPressAction: openMenu()
    Keys.onSpacePressed: openMenu()
    Keys.onReturnPressed: openMenu()

    function openMenu() { menu.open() }

    Rectangle {
        anchors.fill: parent
        radius: 7
        color: Theme.surfaceRaised
        border.width: button.activeFocus ? 1 : 0
        border.color: Theme.accentSoft
    }
    Text {
        id: label
        x: 8
        width: parent.width - 16
        anchors.verticalCenter: parent.verticalCenter
        text: button.cell ? button.cell.title : ""
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        color: Theme.textPrimary
        font: button.cell ? button.cell.font : AppFont.font(12, 600)
    }
    TapHandler {
        enabled: !KitEnvironment.snapshotMode
        onTapped: button.openMenu()
    }

    // The fonts' list below the button; a repeater rather than a menu's own items, since the
    // cells are made again with every change of the fonts.
    Popup {
        id: menu
        objectName: "fontMenu"
        y: button.height + 2
        padding: 4
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        background: Rectangle {
            implicitWidth: 200
            radius: 8
            color: Theme.surfaceRaised
            border.width: 1
            border.color: Theme.stroke
        }
        contentItem: Column {
            Repeater {
                model: button.cell ? button.cell.options : []
                delegate: Item {
                    id: entry
                    required property var modelData
                    objectName: "option." + modelData.id
                    width: Math.max(192, row.implicitWidth + 12)
                    height: 28
                    Accessible.role: Accessible.MenuItem
                    Accessible.name: modelData.title
                    Accessible.checked: modelData.checked
                    Accessible.onPressAction: entry.choose()
                    function choose() {
                        menu.close()
                        button.chosen(modelData.id)
                    }
                    Rectangle {
                        anchors.fill: parent
                        radius: 5
                        color: hover.hovered ? Theme.accent : "transparent"
                    }
                    Row {
                        id: row
                        x: 4
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 6
                        Symbol {
                            anchors.verticalCenter: parent.verticalCenter
                            symbol: "checkmark"
                            pointSize: 10
                            color: Theme.textPrimary
                            opacity: entry.modelData.checked ? 1 : 0
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: entry.modelData.title
                            textFormat: Text.PlainText
                            font: entry.modelData.font
                            color: Theme.textPrimary
                        }
                    }
                    HoverHandler {
                        id: hover
                        enabled: !KitEnvironment.snapshotMode
                    }
                    TapHandler { onTapped: entry.choose() }
                }
            }
        }
    }
}
