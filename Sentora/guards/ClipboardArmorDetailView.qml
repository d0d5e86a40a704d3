import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sentora.Guards
import Sentora.Kit

// The connections that landed within seconds of a clipboard change, or the card that says
// there is nothing to flag.
Popup {
    id: sheet

    required property ClipboardArmorState armor
    readonly property color green: Qt.rgba(52 / 255, 211 / 255, 153 / 255, 1)
    readonly property color amber: Qt.rgba(251 / 255, 191 / 255, 36 / 255, 1)

    parent: Overlay.overlay
    modal: true
    focus: true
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
                    text: qsTr("Clipboard Armor")
                    color: Theme.textPrimary
                    font: AppFont.font(22, 600)
                    Accessible.role: Accessible.Heading
                }
                Text {
                    Layout.fillWidth: true
                    text: qsTr("Watches for an app's first connection landing right after your clipboard changes — a pattern clipboard-stealing malware uses.")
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
            visible: sheet.armor.flaggedCount === 0
            Layout.fillWidth: true
            radius: 16
            implicitHeight: emptyRow.implicitHeight + 32
            RowLayout {
                id: emptyRow
                x: 16
                y: 16
                width: parent.width - 32
                spacing: 12
                Rectangle {
                    width: 34; height: 34; radius: 17
                    color: sheet.armor.canWatch ? sheet.green : Qt.rgba(1, 1, 1, 0.55)
                    Symbol {
                        anchors.centerIn: parent
                        symbol: "checkmark.shield"
                        pointSize: 17
                        color: Qt.rgba(0, 0, 0, 0.8)
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 4
                    Text {
                        text: sheet.armor.canWatch ? qsTr("Watching, nothing to flag") : qsTr("Can't watch the clipboard here")
                        color: Theme.textPrimary
                        font: AppFont.font(14, 500)
                    }
                    Text {
                        Layout.fillWidth: true
                        text: sheet.armor.canWatch
                              ? qsTr("No app's first connection has landed within seconds of a clipboard change recently.")
                              : qsTr("This desktop doesn't tell programs when the clipboard changes, so there is no moment to compare connections with.")
                        wrapMode: Text.Wrap
                        color: Theme.textSecondary
                        font: AppFont.font(12)
                    }
                }
            }
        }

        ListView {
            id: list
            objectName: "flagged"
            visible: sheet.armor.flaggedCount > 0
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: Math.min(contentHeight, 140)
            Layout.preferredHeight: contentHeight
            clip: true
            spacing: 8
            model: sheet.armor.rows
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            delegate: GlassSurface {
                id: flaggedRow
                required property var modelData
                width: list.width - 12
                radius: 12
                implicitHeight: rowContent.implicitHeight + 24
                RowLayout {
                    id: rowContent
                    x: 12
                    y: 12
                    width: flaggedRow.width - 24
                    spacing: 12
                    Rectangle {
                        Layout.alignment: Qt.AlignTop
                        width: 26; height: 26; radius: 13
                        color: sheet.amber
                        Symbol {
                            anchors.centerIn: parent
                            symbol: "exclamationmark.triangle"
                            pointSize: 14
                            color: Qt.rgba(0, 0, 0, 0.8)
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Text {
                            Layout.fillWidth: true
                            text: flaggedRow.modelData.app
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: Theme.textPrimary
                            font: AppFont.font(14, 500)
                        }
                        Text {
                            Layout.fillWidth: true
                            text: flaggedRow.modelData.destination
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: Theme.textSecondary
                            font: AppFont.font(12)
                        }
                        Text {
                            Layout.fillWidth: true
                            text: flaggedRow.modelData.reasons
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: Theme.textTertiary
                            font: AppFont.font(12)
                        }
                    }
                }
            }
        }

        Text {
            Layout.fillWidth: true
            text: qsTr("This computer has no way to see which app reads the clipboard, or what changed it — only that it changed. This is a timing coincidence added to the other facts in Investigate, never a standalone verdict; many innocent things (a password manager auto-filling, a sync tool) can trigger it too.")
            wrapMode: Text.Wrap
            color: Theme.textTertiary
            font: AppFont.font(12)
        }
    }
}
