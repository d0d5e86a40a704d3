import QtQuick
import Sentora.Home
import Sentora.Kit

// Home's header row: the place menu with the protection status, the privacy weather, and the
// update, Setup and Activity chips. Where the row is too narrow for the chips beside the menu
// and the weather's headline (a narrow window offering an update), the chips go to a second
// row, at the trailing side, so that nothing lies over anything else.
Item {
    id: header

    required property HomeState state
    signal settingsRequested()

    readonly property bool chipsBelow: menu.width + pill.minimumWidth + chips.width + 2 * 10 > width
    readonly property real rowHeight: Math.max(menu.implicitHeight, pill.implicitHeight, chips.implicitHeight)

    implicitHeight: chipsBelow ? 2 * rowHeight + 10 : rowHeight

    Row {
        spacing: 10
        y: (header.rowHeight - height) / 2

        HomePlaceMenu {
            id: menu
            anchors.verticalCenter: parent.verticalCenter
            state: header.state
        }
        PrivacyWeatherPill {
            id: pill
            anchors.verticalCenter: parent.verticalCenter
            state: header.state
            // The chips keep their room; the weather's detail gives way.
            availableWidth: header.width - menu.width - 10 - (header.chipsBelow ? 0 : chips.width + 10)
        }
    }
    Row {
        id: chips
        anchors.right: parent.right
        y: (header.chipsBelow ? header.rowHeight + 10 : 0) + (header.rowHeight - height) / 2
        spacing: 10

        Image {
            visible: header.state.updateTitle !== ""
            anchors.verticalCenter: parent.verticalCenter
            height: 30
            sourceSize.height: 30
            fillMode: Image.PreserveAspectFit
            smooth: true
            source: "qrc:/qt/qml/Sentora/Resources/sentora.svg"
            Accessible.ignored: true
        }
        Chip {
            visible: header.state.updateTitle !== ""
            anchors.verticalCenter: parent.verticalCenter
            title: header.state.updateTitle
            symbol: "arrow.down.circle"
            action: () => header.settingsRequested()
        }
        Chip {
            anchors.verticalCenter: parent.verticalCenter
            title: qsTr("Setup")
            symbol: "gearshape"
            action: () => header.state.openPage(8)
        }
        Chip {
            anchors.verticalCenter: parent.verticalCenter
            title: qsTr("Activity")
            symbol: "arrow.up.forward"
            action: () => header.state.openPage(2)
        }
    }
}
