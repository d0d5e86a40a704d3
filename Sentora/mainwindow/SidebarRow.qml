import QtQuick
import Sentora.Kit
import Sentora.MainWindow

// One page of the sidebar: the kit's sidebar row, made reachable from the keyboard. Tab enters
// the list, the arrow keys move through the rows of both sections, Return or Space opens the
// page; the focused row carries a ring.
FocusScope {
    id: row

    property string title
    property string symbol
    property iconPalette iconPalette: IconPalettes.violet
    // Empty for none.
    property string badge
    property bool selected: false
    signal clicked()

    implicitWidth: item.implicitWidth
    implicitHeight: item.implicitHeight
    activeFocusOnTab: true

    Accessible.role: Accessible.Button
    Accessible.name: row.title
    Accessible.selectable: true
    Accessible.selected: row.selected
    Accessible.onPressAction: row.clicked()
    Keys.onReturnPressed: row.clicked()
    Keys.onSpacePressed: row.clicked()
    Keys.onDownPressed: nextItemInFocusChain(true).forceActiveFocus()
    Keys.onUpPressed: nextItemInFocusChain(false).forceActiveFocus()

    SidebarItem {
        id: item
        anchors.fill: parent
        title: row.title
        symbol: row.symbol
        iconPalette: row.iconPalette
        badge: row.badge === "" ? undefined : row.badge
        selected: row.selected
        action: () => row.clicked()
        Accessible.ignored: true
    }
    Rectangle {
        anchors.fill: parent
        visible: row.activeFocus
        radius: 12
        color: "transparent"
        border.width: 1
        border.color: Theme.accentSoft
    }
}
