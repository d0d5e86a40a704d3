import QtQuick
import QtQuick.Layouts
import Sentora.Kit
import Sentora.Setup

// The welcome window's first panel: the mascot, what Vigila does, and the button that starts
// the guide.
Item {
    id: welcome

    signal start()

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: 40
        anchors.rightMargin: 40
        anchors.topMargin: 36
        spacing: 16

        Item { Layout.fillHeight: true }
        MascotOrb {
            size: 130
            color: Qt.rgba(124 / 255, 58 / 255, 237 / 255, 1)
            image: "image://mascot/MascotSetup"
            Layout.alignment: Qt.AlignHCenter
        }
        Text {
            text: qsTr("Let's protect your computer")
            color: "white"
            font: AppFont.font(34, 600)
            Layout.alignment: Qt.AlignHCenter
        }
        Text {
            text: qsTr("Vigila shows which apps go online, asks before an unknown one connects, and blocks what shouldn't get out.")
            color: Qt.rgba(1, 1, 1, 0.65)
            font: AppFont.font(15)
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            Layout.maximumWidth: 480
            Layout.alignment: Qt.AlignHCenter
        }
        ActionButton {
            objectName: "getStarted"
            text: qsTr("Get Started")
            primary: true
            Layout.topMargin: 8
            Layout.alignment: Qt.AlignHCenter
            onClicked: welcome.start()
        }
        Text {
            text: qsTr("Takes about a minute. Your system asks for your password once.")
            color: Qt.rgba(1, 1, 1, 0.55)
            font: AppFont.font(12)
            Layout.alignment: Qt.AlignHCenter
        }
        Item { Layout.fillHeight: true }
        RowLayout {
            spacing: 14
            Layout.maximumWidth: 640
            Layout.fillWidth: true
            Layout.bottomMargin: 24
            Layout.alignment: Qt.AlignHCenter

            Repeater {
                model: [
                    { symbol: "eye", title: qsTr("Watch"), text: qsTr("Every app's connections, and where they go.") },
                    { symbol: "hand.raised", title: qsTr("Decide"), text: qsTr("Allow or block an app the first time it connects.") },
                    { symbol: "shield.lefthalf.filled", title: qsTr("Block"), text: qsTr("Trackers, risky sites and whole countries, for every app.") }
                ]
                FeatureCard {
                    required property var modelData
                    symbol: modelData.symbol
                    title: modelData.title
                    text: modelData.text
                    tint: Qt.rgba(167 / 255, 139 / 255, 250 / 255, 1)
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.alignment: Qt.AlignTop
                }
            }
        }
    }

    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: welcome.visible
        onActivated: welcome.start()
    }
}
