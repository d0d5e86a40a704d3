import QtQuick
import Sentora.Kit
import Sentora.SettingsWindow

// How the world map looks, and whether its country database stays current.
SettingsSection {
    id: section

    required property SettingsPageState view
    signal geoUpdatesToggled(bool on)
    signal reverseLookupsToggled(bool on)

    // A still picture's variant: "updates" turns the updates on, which shows the update row.
    function showVariant(variant) {
        if (variant === "updates" && !view.geoUpdates) geoUpdatesToggled(true)
    }

    symbol: "globe.europe.africa"
    title: qsTr("World map")
    sentence: qsTr("How the live map of your connections looks.")

    SettingsToggle {
        objectName: "rotateToggle"
        title: qsTr("Turn the globe slowly")
        checked: section.view.autoRotate
        onToggled: on => section.view.setAutoRotate(on)
    }
    SettingsRow {
        objectName: "countryDatabaseRow"
        title: qsTr("Country database")
        detail: section.view.cityDatabaseMonth
        Text {
            objectName: "countryDatabaseState"
            text: section.view.hasCityDatabase ? qsTr("Installed") : qsTr("Missing")
            color: section.view.hasCityDatabase ? Theme.success : Theme.warning
            font: AppFont.font(12, 500)
        }
    }
    SettingsToggle {
        objectName: "geoUpdatesToggle"
        title: qsTr("Keep it up to date")
        checked: section.view.geoUpdates
        onToggled: on => section.geoUpdatesToggled(on)
    }
    Text {
        width: parent.width
        text: qsTr("Once a month, Vigila downloads the newest country database from Vigila’s server.")
        wrapMode: Text.Wrap
        color: Theme.textTertiary
        font: AppFont.font(12)
    }
    Item {
        objectName: "updateRow"
        visible: section.view.geoUpdates
        width: parent.width
        height: Math.max(status.implicitHeight, checkNow.implicitHeight)
        Text {
            id: status
            objectName: "updateStatus"
            anchors.left: parent.left
            anchors.right: checkNow.left
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            text: section.view.countryDatabaseStatus
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.textSecondary
            font: AppFont.font(12)
        }
        ActionButton {
            id: checkNow
            objectName: "checkNow"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            primary: false
            compact: true
            text: qsTr("Check Now")
            enabled: !section.view.checking
            onClicked: section.view.checkNow()
        }
    }
    SettingsToggle {
        objectName: "reverseLookupsToggle"
        title: qsTr("Place big networks precisely")
        checked: section.view.reverseLookups
        onToggled: on => section.reverseLookupsToggled(on)
    }
    Text {
        width: parent.width
        text: qsTr("Looks up the names of servers run by big networks (like Google or Amazon), which often include the city. The lookup goes to your usual DNS server.")
        wrapMode: Text.Wrap
        color: Theme.textTertiary
        font: AppFont.font(12)
    }
}
