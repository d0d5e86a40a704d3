import QtQuick
import QtQuick.Controls
import Sentora.Activity

// The context menu of destinations: rules for them, the globe and the investigation sheet.
Menu {
    id: menu

    signal denyHost()
    signal allowHost()
    signal blockIPForAllApps()
    signal showOnGlobe()
    signal investigate()

    MenuItem { text: qsTr("Deny host"); onTriggered: menu.denyHost() }
    MenuItem { text: qsTr("Allow host"); onTriggered: menu.allowHost() }
    MenuItem { text: qsTr("Block IP for all apps"); onTriggered: menu.blockIPForAllApps() }
    MenuSeparator {}
    MenuItem { text: qsTr("Show on globe"); onTriggered: menu.showOnGlobe() }
    MenuItem { text: qsTr("Investigate\u2026"); onTriggered: menu.investigate() }
}
