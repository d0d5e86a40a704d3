import QtQuick
import QtQuick.Controls
import Sentora.Kit
import Sentora.Shell

// The help window: the help centre.
ApplicationWindow {
    id: window

    required property AppModel model
    required property AppCommands commands
    property bool snapshot: false

    title: qsTr("Vigila Help")
    width: 720
    height: 680
    color: "#141019"

    // Not built yet: the window says so rather than open blank.
    EmptyState {
        objectName: "notBuilt"
        anchors.fill: parent
        symbol: "questionmark.circle"
        title: window.title
        message: qsTr("This window is not part of this version of Sentora yet.")
    }
}
