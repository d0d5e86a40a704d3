import QtQuick
import QtQuick.Controls
import Sentora.Kit
import Sentora.RulesEditor

// The Rules page's toolbar: search, the list's order (not in the expert table, which sorts by its
// titles), one group, rules unused for 30 days, then Delete for the selection, Import and Export.
Item {
    id: toolbar

    required property RulesPageState pageState
    signal importRequested()
    signal exportRequested()

    readonly property real spacing: 10
    readonly property real lineHeight: Math.max(search.implicitHeight, files.implicitHeight)
    // Where the row is too narrow for both ends, the file buttons go to a second line.
    readonly property bool twoLines: 180 + filters.width + files.width + spacing * 2 + 8 > width
    implicitHeight: twoLines ? 2 * lineHeight + 8 : lineHeight

    RulesSearchField {
        id: search
        y: (toolbar.lineHeight - height) / 2
        // At most 300 wide; the rest of the line keeps at least 8 between its two ends.
        width: Math.min(300, Math.max(140, toolbar.width - filters.width - toolbar.spacing - 8
                                           - (toolbar.twoLines ? 0 : files.width + toolbar.spacing)))
        text: toolbar.pageState.search
        prompt: qsTr("Search apps, websites, groups")
        onEdited: value => toolbar.pageState.search = value
    }
    Row {
        id: filters
        anchors.left: search.right
        anchors.leftMargin: toolbar.spacing
        y: (toolbar.lineHeight - height) / 2
        spacing: toolbar.spacing

        ActionButton {
            id: sortButton
            visible: !toolbar.pageState.expert
            anchors.verticalCenter: parent.verticalCenter
            primary: false
            compact: true
            symbol: "arrow.up.arrow.down"
            text: toolbar.pageState.listSortTitle
            onClicked: sortMenu.popup(sortButton, 0, sortButton.height + 2)
            ToolTip.visible: hovered && !KitEnvironment.snapshotMode
            ToolTip.text: qsTr("Sort the rules")
            Menu {
                id: sortMenu
                MenuSeparator {
                    contentItem: Text {
                        text: qsTr("Sort by")
                        color: Qt.rgba(1, 1, 1, 0.55)
                        font: AppFont.font(11, 600)
                    }
                }
                Repeater {
                    model: toolbar.pageState.sortOptions
                    delegate: MenuItem {
                        required property var modelData
                        text: modelData.title
                        checkable: true
                        checked: toolbar.pageState.listSort === modelData.id
                        onTriggered: toolbar.pageState.listSort = modelData.id
                    }
                }
            }
        }
        ActionButton {
            id: groupButton
            anchors.verticalCenter: parent.verticalCenter
            primary: false
            compact: true
            symbol: "folder"
            text: toolbar.pageState.groupTitle
            onClicked: groupMenu.popup(groupButton, 0, groupButton.height + 2)
            ToolTip.visible: hovered && !KitEnvironment.snapshotMode
            ToolTip.text: qsTr("Show one group of rules")
            Menu {
                id: groupMenu
                MenuItem {
                    text: qsTr("All groups")
                    checkable: true
                    checked: toolbar.pageState.groupFilter === undefined
                    onTriggered: toolbar.pageState.groupFilter = undefined
                }
                MenuEntries {
                    placedIn: groupMenu
                    // After the menu's own first entry.
                    offset: 1
                    model: toolbar.pageState.groupNames
                    delegate: MenuItem {
                        required property string modelData
                        text: modelData
                        checkable: true
                        checked: toolbar.pageState.groupFilter === modelData
                        onTriggered: toolbar.pageState.groupFilter = modelData
                    }
                }
            }
        }
        Item {
            anchors.verticalCenter: parent.verticalCenter
            width: unused.width
            height: unused.height
            // While on, an outline in the assistant's gradient.
            Rectangle {
                anchors.fill: parent
                visible: toolbar.pageState.unusedOnly
                radius: 10
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: Theme.assistantStops[0] }
                    GradientStop { position: 0.5; color: Theme.assistantStops[1] }
                    GradientStop { position: 1; color: Theme.assistantStops[2] }
                }
                Rectangle {
                    anchors.fill: parent
                    anchors.margins: 1
                    radius: 9
                    color: Theme.surface
                }
            }
            ActionButton {
                id: unused
                primary: false
                compact: true
                checkable: true
                checked: toolbar.pageState.unusedOnly
                highlighted: checked
                symbol: "clock.badge.xmark"
                text: qsTr("Unused 30+ days")
                onClicked: toolbar.pageState.unusedOnly = !toolbar.pageState.unusedOnly
                ToolTip.visible: hovered && !KitEnvironment.snapshotMode
                ToolTip.text: qsTr("Rules not matched in the last 30 days: candidates for cleanup")
            }
        }
    }
    Row {
        id: files
        anchors.right: parent.right
        y: toolbar.twoLines ? toolbar.lineHeight + 8 + (toolbar.lineHeight - height) / 2 : (toolbar.lineHeight - height) / 2
        spacing: toolbar.spacing
        ActionButton {
            anchors.verticalCenter: parent.verticalCenter
            visible: toolbar.pageState.selectedCount > 0
            primary: false
            compact: true
            destructive: true
            symbol: "trash"
            text: toolbar.pageState.deleteSelectionTitle
            onClicked: toolbar.pageState.requestDeleteSelection()
            ToolTip.visible: hovered && !KitEnvironment.snapshotMode
            ToolTip.text: qsTr("Delete the selected rules")
        }
        ActionButton {
            anchors.verticalCenter: parent.verticalCenter
            primary: false
            compact: true
            symbol: "square.and.arrow.down"
            text: qsTr("Import")
            onClicked: toolbar.importRequested()
            ToolTip.visible: hovered && !KitEnvironment.snapshotMode
            ToolTip.text: toolbar.pageState.importHelp
        }
        ActionButton {
            anchors.verticalCenter: parent.verticalCenter
            primary: false
            compact: true
            symbol: "square.and.arrow.up"
            text: qsTr("Export")
            onClicked: toolbar.exportRequested()
            ToolTip.visible: hovered && !KitEnvironment.snapshotMode
            ToolTip.text: toolbar.pageState.exportHelp
        }
    }
}
