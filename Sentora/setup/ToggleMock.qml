import QtQuick
import QtQuick.Layouts
import Sentora.Kit
import Sentora.Setup

// A drawing of Sentora's protection switch, turned on, with a pulsing ring around it: what the
// user sees once the filter runs. It takes no clicks.
Item {
    id: mock

    property string label
    property string subtitle

    implicitWidth: Math.min(380, parent ? parent.width : 380)
    implicitHeight: plate.height
    Accessible.role: Accessible.StaticText
    Accessible.name: qsTr("In Sentora, turn on %1").arg(mock.label)

    GlassSurface {
        id: plate
        radius: 10
        width: Math.min(380, mock.width)
        height: row.implicitHeight + 20
        anchors.horizontalCenter: parent.horizontalCenter

        RowLayout {
            id: row
            x: 10
            y: 10
            width: plate.width - 20
            spacing: 8

            Image {
                source: "qrc:/qt/qml/Sentora/Resources/sentora.svg"
                sourceSize: Qt.size(28, 28)
                Layout.preferredWidth: 28
                Layout.preferredHeight: 28
            }
            Column {
                spacing: 1
                Layout.fillWidth: true
                Text {
                    text: mock.label
                    textFormat: Text.PlainText
                    color: "white"
                    font: AppFont.font(14, 500)
                }
                Text {
                    text: mock.subtitle
                    color: Qt.rgba(1, 1, 1, 0.55)
                    font: AppFont.font(12)
                }
            }
            Item {
                Layout.preferredWidth: 38
                Layout.preferredHeight: 22
                Rectangle {
                    anchors.fill: parent
                    radius: 11
                    color: Qt.rgba(124 / 255, 58 / 255, 237 / 255, 1)
                    Rectangle {
                        width: 18
                        height: 18
                        radius: 9
                        color: "white"
                        x: parent.width - width - 2
                        y: 2
                    }
                }
                PulseRing {
                    objectName: "toggleRing"
                    anchors.fill: parent
                    radius: 11
                    fullScale: 1.35
                }
            }
        }
    }
}
