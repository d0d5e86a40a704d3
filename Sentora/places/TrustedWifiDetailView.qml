import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sentora.Kit
import Sentora.Places

// The Trusted Wi-Fi sheet: what the check does, its state in a card with the one action that fits
// it, and what it cannot see. Its buttons leave it open; "Done" (or Return) closes it.
Popup {
    id: sheet

    required property TrustedWifiState trust

    parent: Overlay.overlay
    modal: true
    focus: true
    anchors.centerIn: Overlay.overlay
    width: Math.max(520, Math.min(600, parent ? parent.width - 48 : 520))
    height: Math.max(320, implicitHeight)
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
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4
                Text {
                    text: qsTr("Trusted Wi-Fi")
                    color: Theme.textPrimary
                    font: AppFont.font(22, 600)
                }
                Text {
                    Layout.fillWidth: true
                    text: qsTr("Warns when a Wi-Fi network doesn't match what Vigila remembers \u2014 a common sign of a fake network set up to look like a real one.")
                    wrapMode: Text.Wrap
                    color: Theme.textSecondary
                    font: AppFont.font(14)
                }
            }
            ActionButton {
                Layout.alignment: Qt.AlignTop
                objectName: "doneButton"
                primary: false
                text: qsTr("Done")
                onClicked: sheet.close()
            }
        }

        GlassSurface {
            Layout.fillWidth: true
            implicitHeight: card.implicitHeight + 32
            radius: 16
            RowLayout {
                id: card
                x: 16
                y: 16
                width: parent.width - 32
                spacing: 12
                Rectangle {
                    Layout.alignment: Qt.AlignTop
                    implicitWidth: 34
                    implicitHeight: 34
                    radius: 17
                    color: sheet.trust.circleColor
                    Symbol {
                        anchors.centerIn: parent
                        symbol: sheet.trust.icon
                        pointSize: 17
                        color: Qt.rgba(0, 0, 0, 0.8)
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    spacing: 4
                    Text {
                        objectName: "cardTitle"
                        Layout.fillWidth: true
                        text: sheet.trust.title
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: Theme.textPrimary
                        font: AppFont.font(14, 500)
                    }
                    Text {
                        Layout.fillWidth: true
                        text: sheet.trust.line
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: Theme.textSecondary
                        font: AppFont.font(12)
                    }
                }
                ActionButton {
                    objectName: "cardButton"
                    Layout.alignment: Qt.AlignTop
                    visible: sheet.trust.button !== ""
                    primary: sheet.trust.buttonPrimary
                    compact: true
                    text: sheet.trust.button
                    onClicked: sheet.trust.act()
                }
            }
        }

        Text {
            Layout.fillWidth: true
            text: qsTr("Only compares what every app on this computer can already see (the access point's address and security type) against what Vigila saw before, or a live scan for two access points answering to the same name at once. It cannot see radio-level attacks and never verifies a network cryptographically.")
            wrapMode: Text.Wrap
            color: Theme.textTertiary
            font: AppFont.font(12)
        }
    }
}
