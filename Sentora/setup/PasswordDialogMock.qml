import QtQuick
import Sentora.Kit
import Sentora.Setup

// A drawing of the desktop's password request for starting the filter service, with a pulsing
// ring around its Authenticate button. It takes no clicks.
Item {
    id: mock

    implicitWidth: 280
    implicitHeight: plate.height
    Accessible.role: Accessible.StaticText
    Accessible.name: qsTr("Your system will ask for your password. Type it and click Authenticate.")

    GlassSurface {
        id: plate
        radius: 14
        width: 280
        height: column.implicitHeight + 32

        Column {
            id: column
            x: 16
            y: 16
            width: 248
            spacing: 10

            Symbol {
                anchors.horizontalCenter: parent.horizontalCenter
                symbol: "lock.fill"
                pointSize: 36
                color: Qt.rgba(196 / 255, 181 / 255, 253 / 255, 1)
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: qsTr("Authentication Required")
                color: "white"
                font: AppFont.font(14, 700)
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: qsTr("Authentication is required to start “tolva-filter.service”.")
                color: Qt.rgba(1, 1, 1, 0.65)
                font: AppFont.font(12)
            }
            Rectangle {
                width: parent.width
                height: 26
                radius: 6
                color: Qt.rgba(1, 1, 1, 0.06)
                border.width: 1
                border.color: Qt.rgba(1, 1, 1, 0.10)
                Text {
                    x: 10
                    anchors.verticalCenter: parent.verticalCenter
                    text: "••••••••"
                    color: Qt.rgba(1, 1, 1, 0.65)
                    font: AppFont.font(12)
                }
            }
            Row {
                id: buttons
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 8
                readonly property real buttonWidth: Math.max(cancel.implicitWidth, authenticate.implicitWidth) + 24

                Rectangle {
                    width: buttons.buttonWidth
                    height: cancel.implicitHeight + 10
                    radius: 6
                    color: Qt.rgba(1, 1, 1, 0.10)
                    Text {
                        id: cancel
                        anchors.centerIn: parent
                        text: qsTr("Cancel")
                        color: "white"
                        font: AppFont.font(14)
                    }
                }
                Item {
                    width: buttons.buttonWidth
                    height: authenticate.implicitHeight + 10
                    Rectangle {
                        anchors.fill: parent
                        radius: 6
                        color: Qt.rgba(124 / 255, 58 / 255, 237 / 255, 1)
                        Text {
                            id: authenticate
                            anchors.centerIn: parent
                            text: qsTr("Authenticate")
                            color: "white"
                            font: AppFont.font(14, 700)
                        }
                    }
                    PulseRing {
                        objectName: "authenticateRing"
                        anchors.fill: parent
                        radius: 6
                        fullScale: 1.25
                    }
                }
            }
        }
    }
}
