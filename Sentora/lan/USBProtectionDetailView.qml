import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sentora.Kit
import Sentora.Lan
import Sentora.Mascot

// Whether USB network protection is in force, and the connections it denied lately.
Popup {
    id: sheet

    required property USBProtectionState protection
    readonly property color green: Qt.rgba(0.204, 0.827, 0.6, 1)

    parent: Overlay.overlay
    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.max(520, Math.min(620, parent ? parent.width - 48 : 520))
    height: Math.max(320, Math.min(560, implicitHeight))
    padding: 24
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    background: Rectangle {
        radius: 16
        clip: true
        color: Theme.sheetBottom
        SheetGradient {}
    }

    contentItem: ColumnLayout {
        spacing: 16

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            MascotPicture { picture: "MascotUSB"; height: 56 }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4
                Text {
                    text: qsTr("USB Network Protection")
                    color: Theme.textPrimary
                    font: AppFont.font(22, 600)
                }
                Text {
                    Layout.fillWidth: true
                    text: qsTr("Nothing launched from a USB drive, SD card, or other removable disk should reach the internet without asking.")
                    wrapMode: Text.Wrap
                    color: Theme.textSecondary
                    font: AppFont.font(14)
                }
            }
            ActionButton {
                primary: false
                text: qsTr("Done")
                onClicked: sheet.close()
            }
        }

        GlassSurface {
            Layout.fillWidth: true
            radius: 16
            RowLayout {
                width: parent ? parent.width : 0
                spacing: 12
                Rectangle {
                    Layout.margins: 16
                    Layout.rightMargin: 0
                    Layout.alignment: Qt.AlignTop
                    width: 34; height: 34; radius: 17
                    color: sheet.protection.enabled ? sheet.green : Qt.rgba(1, 1, 1, 0.55)
                    Symbol {
                        anchors.centerIn: parent
                        symbol: sheet.protection.enabled ? "checkmark.shield" : "externaldrive.badge.xmark"
                        pointSize: 17
                        color: Qt.rgba(0, 0, 0, 0.8)
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.margins: 16
                    Layout.leftMargin: 0
                    spacing: 4
                    Text {
                        text: sheet.protection.enabled ? qsTr("On") : qsTr("Off")
                        color: Theme.textPrimary
                        font: AppFont.font(14, 500)
                    }
                    Text {
                        Layout.fillWidth: true
                        text: sheet.protection.enabled
                              ? qsTr("Paranoid and Under attack turn this on: a USB-launched app is denied outright instead of the usual ask.")
                              : qsTr("Home and Coffee shop leave this off: a USB-launched app still asks like any other app \u2014 it's never silently allowed.")
                        wrapMode: Text.Wrap
                        color: Theme.textSecondary
                        font: AppFont.font(12)
                    }
                }
            }
        }

        Text {
            visible: sheet.protection.blocked.length > 0
            text: qsTr("Recently denied")
            color: Theme.textPrimary
            font: AppFont.font(14, 500)
        }
        ListView {
            id: list
            objectName: "deniedList"
            visible: sheet.protection.blocked.length > 0
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: Math.min(contentHeight, 120)
            clip: true
            spacing: 8
            model: sheet.protection.blocked
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            delegate: GlassSurface {
                id: row
                required property var modelData
                width: list.width - 12
                radius: 12
                RowLayout {
                    width: row.width
                    spacing: 12
                    Rectangle {
                        Layout.margins: 12
                        Layout.rightMargin: 0
                        Layout.alignment: Qt.AlignTop
                        width: 26; height: 26; radius: 13
                        color: Qt.rgba(0.984, 0.749, 0.141, 1)
                        Symbol {
                            anchors.centerIn: parent
                            symbol: "externaldrive.badge.xmark"
                            pointSize: 14
                            color: Qt.rgba(0, 0, 0, 0.8)
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.margins: 12
                        Layout.leftMargin: 0
                        spacing: 2
                        Text {
                            Layout.fillWidth: true
                            text: row.modelData.app
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: Theme.textPrimary
                            font: AppFont.font(14, 500)
                        }
                        Text {
                            Layout.fillWidth: true
                            text: row.modelData.destination
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: Theme.textSecondary
                            font: AppFont.font(12)
                        }
                    }
                }
            }
        }

        Text {
            Layout.fillWidth: true
            text: qsTr("Detected from the drive's own flags (removable, on a USB bus, not built in) \u2014 the same bar as every other Vigila signal. An app-specific Allow rule always wins over this, like any other mode setting.")
            wrapMode: Text.Wrap
            color: Theme.textTertiary
            font: AppFont.font(12)
        }
    }
}
