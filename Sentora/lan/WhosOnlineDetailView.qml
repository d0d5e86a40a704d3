import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sentora.Kit
import Sentora.Lan
import Sentora.Mascot

// Every device seen on the local network, online ones first: its icon (a click corrects its
// kind), name, kind and maker, address, a name of the user's own and a switch to be told when it
// joins or leaves; then the switch that lets the devices' names be looked up.
Popup {
    id: sheet

    required property LANScanWatch lanScan
    // The one device whose name is being edited, by its hardware address.
    property string editingMAC: ""
    property string draftLabel: ""

    parent: Overlay.overlay
    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.max(560, Math.min(680, parent ? parent.width - 48 : 560))
    height: Math.max(400, Math.min(640, parent ? parent.height - 48 : 400))
    padding: 24
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onClosed: editingMAC = ""
    background: Rectangle {
        radius: 16
        clip: true
        color: Theme.sheetBottom
        SheetGradient {}
    }

    function openKindPicker(row) {
        const item = list.itemAtIndex(row)
        if (item) item.openPicker()
    }

    function save(mac) {
        lanScan.rename(mac, draftLabel)
        editingMAC = ""
    }

    contentItem: ColumnLayout {
        spacing: 16

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            MascotPicture { picture: "MascotWhosOnline"; height: 56 }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4
                Text {
                    text: qsTr("Who's online")
                    color: Theme.textPrimary
                    font: AppFont.font(22, 600)
                }
                Text {
                    Layout.fillWidth: true
                    text: qsTr("Every device Vigila has seen on your local network. Name one and watch it to get a notification when it joins or leaves.")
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
            visible: sheet.lanScan.devices.length === 0
            Layout.fillWidth: true
            radius: 16
            Row {
                padding: 16
                spacing: 12
                Rectangle {
                    width: 34; height: 34; radius: 17
                    color: Qt.rgba(1, 1, 1, 0.55)
                    Symbol { anchors.centerIn: parent; symbol: "network"; pointSize: 17; color: Qt.rgba(0, 0, 0, 0.8) }
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Scanning\u2026 the first pass can take up to a minute.")
                    color: Theme.textSecondary
                    font: AppFont.font(14)
                }
            }
        }

        // With no devices the card stays under the header.
        Item {
            visible: !list.visible
            Layout.fillHeight: true
        }

        ListView {
            id: list
            objectName: "deviceList"
            visible: sheet.lanScan.devices.length > 0
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 8
            model: sheet.lanScan.devices
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            delegate: GlassSurface {
                id: row
                required property var modelData
                readonly property bool editing: sheet.editingMAC === modelData.mac
                function openPicker() { deviceIcon.openPicker() }
                width: list.width - 12
                radius: 12
                RowLayout {
                    width: row.width
                    spacing: 12
                    Item { Layout.preferredWidth: 0 }
                    DeviceIcon {
                        id: deviceIcon
                        Layout.topMargin: 12
                        Layout.bottomMargin: 12
                        device: row.modelData
                        kinds: sheet.lanScan.kindChoices
                        onPicked: kind => sheet.lanScan.setKind(row.modelData.mac, kind)
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        TextField {
                            visible: row.editing
                            Layout.maximumWidth: 220
                            Layout.fillWidth: true
                            placeholderText: qsTr("Name this device")
                            text: sheet.draftLabel
                            onTextEdited: sheet.draftLabel = text
                            onAccepted: sheet.save(row.modelData.mac)
                        }
                        Text {
                            visible: !row.editing
                            Layout.fillWidth: true
                            text: row.modelData.name
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: Theme.textPrimary
                            font: AppFont.font(14, 500)
                        }
                        Text {
                            Layout.fillWidth: true
                            text: row.modelData.kindText
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: Theme.textSecondary
                            font: AppFont.font(12)
                        }
                        Text {
                            visible: row.modelData.ip !== ""
                            text: row.modelData.ip
                            textFormat: Text.PlainText
                            color: Theme.textTertiary
                            font: AppFont.font(12)
                        }
                    }
                    ActionButton {
                        primary: false
                        compact: true
                        text: row.editing ? qsTr("Save") : qsTr("Name\u2026")
                        onClicked: {
                            if (row.editing) {
                                sheet.save(row.modelData.mac)
                            } else {
                                sheet.draftLabel = row.modelData.label || ""
                                sheet.editingMAC = row.modelData.mac
                            }
                        }
                    }
                    KestSwitch {
                        Layout.rightMargin: 12
                        text: qsTr("Watch")
                        labelHidden: true
                        checked: row.modelData.watched
                        onToggled: on => sheet.lanScan.setWatched(row.modelData.mac, on)
                        ToolTip.visible: watchHover.hovered
                        ToolTip.delay: 600
                        ToolTip.text: qsTr("Notify me when this device joins or leaves the network")
                        HoverHandler { id: watchHover }
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    text: qsTr("Look up device names")
                    color: Theme.textPrimary
                    font: AppFont.font(14, 500)
                }
                Text {
                    Layout.fillWidth: true
                    text: qsTr("Asks your DNS server (usually your router) for each device's name, like \u201COffice-Laptop\u201D \u2014 better icons and names. Off by default: it's the only part of Who's online that sends anything on the network.")
                    wrapMode: Text.Wrap
                    color: Theme.textSecondary
                    font: AppFont.font(12)
                }
            }
            KestSwitch {
                text: qsTr("Look up device names")
                labelHidden: true
                checked: sheet.lanScan.nameLookup
                onToggled: on => sheet.lanScan.nameLookup = on
            }
        }

        Text {
            Layout.fillWidth: true
            text: qsTr("Identified by the manufacturer of its network hardware (the public IEEE registry, built into Vigila) and, with name lookup on, the name the device gives itself \u2014 never a network scan, port probe, or fingerprint. The type is a guess from those; click an icon to correct it. A device using MAC address randomization (most phones and laptops on Wi-Fi by default) shows as \u201CPrivate address\u201D instead of a guessed brand.")
            wrapMode: Text.Wrap
            color: Theme.textTertiary
            font: AppFont.font(12)
        }
    }
}
