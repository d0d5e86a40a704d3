import QtQuick
import Sentora

// Home's header row: the place menu with the protection status, the privacy weather, and the
// update, Setup and Activity chips.
Item {
    id: header

    required property HomeState state
    signal settingsRequested()

    implicitHeight: Math.max(menu.implicitHeight, pill.implicitHeight, chips.implicitHeight)

    Row {
        spacing: 10
        anchors.verticalCenter: parent.verticalCenter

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
            availableWidth: header.width - menu.width - chips.width - 2 * 10
        }
    }
    Row {
        id: chips
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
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
