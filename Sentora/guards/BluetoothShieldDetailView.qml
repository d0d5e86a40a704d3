import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sentora.Guards
import Sentora.Kit
import Sentora.Mascot

// Who can find this computer over Bluetooth, with a nudge when everyone can on a network that
// isn't clearly trusted, and the way to the desktop's Bluetooth settings.
Popup {
    id: sheet

    required property BluetoothShieldState shield

    parent: Overlay.overlay
    modal: true
    focus: true
    anchors.centerIn: Overlay.overlay
    width: Math.max(480, Math.min(580, parent ? parent.width - 48 : 480))
    height: Math.max(260, implicitHeight)
    padding: 24
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    background: Rectangle {
        radius: 16
        clip: true
        color: Theme.sheetBottom
        SheetGradient {}
    }

    // "Done" is the sheet's default action.
    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: sheet.visible
        onActivated: sheet.close()
    }

    contentItem: ColumnLayout {
        spacing: 16

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            MascotPicture { picture: "MascotAirDrop"; height: 60 }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4
                Text {
                    text: qsTr("Bluetooth Shield")
                    color: Theme.textPrimary
                    font: AppFont.font(22, 600)
                    Accessible.role: Accessible.Heading
                }
                Text {
                    Layout.fillWidth: true
                    text: qsTr("A nudge for the setting people forget to turn back down: who can find this computer over Bluetooth.")
                    wrapMode: Text.Wrap
                    color: Theme.textSecondary
                    font: AppFont.font(14)
                }
            }
            ActionButton {
                Layout.alignment: Qt.AlignTop
                text: qsTr("Done")
                onClicked: sheet.close()
            }
        }

        GlassSurface {
            Layout.fillWidth: true
            radius: 16
            implicitHeight: card.implicitHeight + 32
            RowLayout {
                id: card
                x: 16
                y: 16
                width: parent.width - 32
                spacing: 12
                Rectangle {
                    Layout.alignment: Qt.AlignTop
                    width: 34; height: 34; radius: 17
                    color: sheet.shield.color
                    Symbol {
                        anchors.centerIn: parent
                        symbol: sheet.shield.icon
                        pointSize: 17
                        color: Qt.rgba(0, 0, 0, 0.8)
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 4
                    Text {
                        text: sheet.shield.title
                        color: Theme.textPrimary
                        font: AppFont.font(14, 500)
                    }
                    Text {
                        Layout.fillWidth: true
                        text: sheet.shield.line
                        wrapMode: Text.Wrap
                        color: Theme.textSecondary
                        font: AppFont.font(12)
                    }
                }
                ActionButton {
                    Layout.alignment: Qt.AlignTop
                    visible: sheet.shield.canOpenSettings
                    primary: false
                    compact: true
                    text: qsTr("Open Bluetooth settings…")
                    onClicked: sheet.shield.openSettings()
                }
            }
        }

        Text {
            Layout.fillWidth: true
            text: qsTr("Reads whether this computer can be found over Bluetooth, as the desktop's Bluetooth settings show it. Only worth a nudge when combined with a network that isn’t clearly trusted — visible at home is your own choice, not a problem. Vigila never changes this for you.")
            wrapMode: Text.Wrap
            color: Theme.textTertiary
            font: AppFont.font(12)
        }
    }
}
