import QtQuick
import QtQuick.Controls
import Sentora.Kit
import Sentora.MainWindow

// A pop-up picker: its face shows the current entry; a click lists every entry with the current
// one checked, and picking one reports its position. In a still picture only the face is drawn.
// The label is for accessibility; the hosts hide it on screen.
Item {
    id: picker

    property string label
    property var titles: []
    // One symbol per entry, or none at all.
    property var symbols: []
    property int current: 0
    // The face's title and symbol; by default the current entry's.
    property string title: current >= 0 && current < titles.length ? titles[current] : ""
    property string symbol: current >= 0 && current < symbols.length ? symbols[current] : ""
    property string help
    signal chosen(int entry)

    implicitWidth: face.implicitWidth
    implicitHeight: face.implicitHeight
    activeFocusOnTab: !KitEnvironment.snapshotMode

    Accessible.role: Accessible.ComboBox
    Accessible.name: picker.label
    Accessible.description: picker.title
    // Lists the entries below the face.
    function openMenu() { menu.popup(picker, 0, picker.height + 2) }

    Accessible.onPressAction: openMenu()
    Keys.onSpacePressed: openMenu()
    Keys.onReturnPressed: openMenu()

    PopUpDrawing {
        id: face
        anchors.fill: parent
        title: picker.title
        symbol: picker.symbol
    }
    Rectangle {
        anchors.fill: parent
        radius: 6
        color: "transparent"
        visible: picker.activeFocus
        border.width: 1
        border.color: Theme.accentSoft
    }

    HoverHandler {
        id: hover
        enabled: !KitEnvironment.snapshotMode
    }
    TapHandler {
        enabled: !KitEnvironment.snapshotMode
        onTapped: picker.openMenu()
    }
    ToolTip.visible: hover.hovered && picker.help !== "" && !menu.visible
    ToolTip.delay: 600
    ToolTip.text: picker.help

    Menu {
        id: menu
        padding: 4
        background: Rectangle {
            implicitWidth: 180
            radius: 8
            color: Theme.surfaceRaised
            border.width: 1
            border.color: Theme.stroke
        }
        MenuEntries {
            placedIn: menu
            madeWhenShown: menu
            model: picker.titles
            delegate: MenuItem {
                id: entry
                required property int index
                required property string modelData
                text: modelData
                checkable: true
                checked: index === picker.current
                implicitHeight: 26
                indicator: null
                contentItem: Row {
                    leftPadding: 4
                    spacing: 6
                    Symbol {
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: "checkmark"
                        pointSize: 10
                        color: Theme.textPrimary
                        opacity: entry.checked ? 1 : 0
                    }
                    Symbol {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: entry.index < picker.symbols.length
                        symbol: visible ? picker.symbols[entry.index] ?? "" : ""
                        pointSize: 11
                        color: Theme.textPrimary
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: entry.text
                        textFormat: Text.PlainText
                        font: AppFont.font(12)
                        color: Theme.textPrimary
                    }
                }
                background: Rectangle {
                    radius: 5
                    color: entry.highlighted ? Theme.accent : "transparent"
                }
                onTriggered: picker.chosen(index)
            }
        }
    }
}
