import QtQuick
import QtQuick.Controls
import Sentora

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
    Accessible.onPressAction: menu.popup(picker, 0, picker.height)
    Keys.onSpacePressed: menu.popup(picker, 0, picker.height)
    Keys.onReturnPressed: menu.popup(picker, 0, picker.height)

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
        onTapped: menu.popup(picker, 0, picker.height)
    }
    ToolTip.visible: hover.hovered && picker.help !== "" && !menu.visible
    ToolTip.delay: 600
    ToolTip.text: picker.help

    Menu {
        id: menu
        Instantiator {
            model: picker.titles
            delegate: MenuItem {
                required property int index
                required property string modelData
                text: modelData
                checkable: true
                checked: index === picker.current
                icon.source: index < picker.symbols.length
                             ? "image://symbol/" + picker.symbols[index] + "?top=" + encodeURIComponent(String(Theme.textPrimary))
                             : ""
                onTriggered: picker.chosen(index)
            }
            onObjectAdded: (index, object) => menu.insertItem(index, object)
            onObjectRemoved: (index, object) => menu.removeItem(object)
        }
    }
}
