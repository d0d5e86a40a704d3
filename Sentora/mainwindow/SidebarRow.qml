import QtQuick
import Sentora.HelpCenter
import Sentora.Kit
import Sentora.MainWindow
import Sentora.Scheduling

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
    // The page's help topic, shown when the pointer rests on the row; "" for none.
    property alias helpTopic: hover.topicID
    property alias scheduler: hover.scheduler
    signal clicked()

    // Opens the row's hover card at once (a still picture's).
    function openHelpCard(topic) {
        hover.topicID = topic
        hover.open()
    }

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
    HelpHover {
        id: hover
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
