import QtQuick
import QtQuick.Controls
import Sentora.Kit
import Sentora.Threats

// Where the threat data comes from, and its controls: the two switches, the five counters, the
// update row and the user's own Safe Browsing key.
GlassCard {
    id: card

    required property ThreatsPageState threats

    icon: "antenna.radiowaves.left.and.right"
    palette: IconPalettes.orchid
    title: qsTr("Where the threat data comes from")
    subtitle: qsTr("Free public lists, downloaded once a day. Your traffic is never sent to them.")
    padding: 24

    Column {
        width: parent.width
        spacing: 12

        Row {
            width: parent.width
            spacing: 12
            Column {
                width: parent.width - dataSwitch.width - 12
                spacing: 2
                Text {
                    text: qsTr("Use public threat data")
                    color: Theme.textPrimary
                    font: AppFont.font(14, 500)
                }
                Text {
                    width: parent.width
                    text: qsTr("URLhaus, ThreatFox and Feodo Tracker, Spamhaus DROP, Phishing Army, OpenPhish, the Tor exit list, FireHOL open proxies, CISA KEV, and NIST NVD for your apps' versions.")
                    wrapMode: Text.Wrap
                    color: Theme.textTertiary
                    font: AppFont.font(12, 400)
                }
            }
            KestSwitch {
                id: dataSwitch
                anchors.verticalCenter: parent.verticalCenter
                labelHidden: true
                text: qsTr("Use public threat data")
                tint: "#7C3AED"
                checked: card.threats.threatDataOn
                onToggled: on => card.threats.setThreatData(on)
            }
        }
        Row {
            width: parent.width
            spacing: 12
            Text {
                width: parent.width - blockSwitch.width - 12
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Block what a threat list confirms")
                color: Theme.textPrimary
                font: AppFont.font(14, 500)
                opacity: blockSwitch.enabled ? 1 : 0.5
            }
            KestSwitch {
                id: blockSwitch
                anchors.verticalCenter: parent.verticalCenter
                labelHidden: true
                text: qsTr("Block what a threat list confirms")
                tint: "#7C3AED"
                enabled: card.threats.threatDataOn
                checked: card.threats.autoBlockOn
                onToggled: on => card.threats.setAutoBlockThreats(on)
            }
        }

        // All five counters in one row when they fit, else three above two.
        Item {
            id: counters
            width: parent.width
            readonly property var widths: measured.count === 5
                                          ? [0, 1, 2, 3, 4].map(i => measured.itemAt(i) ? measured.itemAt(i).implicitWidth : 0)
                                          : []
            readonly property bool oneRow: widths.length === 5 && card.threats.countersFitOneRow(widths, width)
            height: layout.implicitHeight
            Row {
                visible: false
                Repeater {
                    id: measured
                    model: card.threats.counters
                    delegate: Chip {
                        required property var modelData
                        title: modelData.title
                        symbol: modelData.symbol
                    }
                }
            }
            Column {
                id: layout
                spacing: 8
                Repeater {
                    model: counters.oneRow ? [card.threats.counters] : [card.threats.counters.slice(0, 3), card.threats.counters.slice(3)]
                    delegate: Row {
                        required property var modelData
                        spacing: 8
                        Repeater {
                            model: parent.modelData
                            delegate: Chip {
                                required property var modelData
                                title: modelData.title
                                symbol: modelData.symbol
                            }
                        }
                    }
                }
            }
        }

        Item {
            width: parent.width
            height: Math.max(updateButton.implicitHeight, updateTexts.implicitHeight)
            Row {
                id: updateTexts
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - updateButton.width - (spinner.visible ? spinner.width + 8 : 0) - 8
                spacing: 8
                Text {
                    visible: text !== ""
                    text: card.threats.updatedText
                    color: Theme.textTertiary
                    font: AppFont.font(12, 400)
                }
                Text {
                    visible: text !== ""
                    width: Math.max(0, parent.width - x)
                    text: card.threats.errorText
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: "#FBBF24"
                    font: AppFont.font(12, 400)
                }
            }
            BusyIndicator {
                id: spinner
                visible: card.threats.updating
                running: visible && !KitEnvironment.snapshotMode
                anchors.right: updateButton.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                width: 20
                height: 20
            }
            ActionButton {
                id: updateButton
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                primary: false
                compact: true
                text: qsTr("Update now")
                enabled: card.threats.updateEnabled
                onClicked: card.threats.updateNow()
            }
        }

        Rectangle {
            width: parent.width
            height: 1
            color: Theme.hairline
        }

        Row {
            width: parent.width
            spacing: 12
            Column {
                width: parent.width - keyField.width - saveButton.width - 24
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Text {
                    text: qsTr("Google Safe Browsing (optional)")
                    color: Theme.textPrimary
                    font: AppFont.font(14, 500)
                }
                Text {
                    width: parent.width
                    text: qsTr("Add your own API key to also check unknown or suspicious names with Google. Only those names are sent, never all traffic.")
                    wrapMode: Text.Wrap
                    color: Theme.textTertiary
                    font: AppFont.font(12, 400)
                }
                Text {
                    visible: text !== ""
                    width: parent.width
                    text: card.threats.keyError
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: "#FBBF24"
                    font: AppFont.font(12, 400)
                }
            }
            SnapshotStandIn {
                id: keyField
                anchors.verticalCenter: parent.verticalCenter
                width: 200
                height: 30
                live: Component {
                    TextField {
                        width: 200
                        echoMode: TextInput.Password
                        placeholderText: qsTr("API key")
                        text: card.threats.keyText
                        onTextEdited: card.threats.keyText = text
                        Keys.onReturnPressed: {}
                    }
                }
                still: Component {
                    PopUpDrawing {
                        width: 200
                        title: qsTr("API key")
                    }
                }
            }
            ActionButton {
                id: saveButton
                anchors.verticalCenter: parent.verticalCenter
                primary: false
                compact: true
                text: card.threats.keyButtonTitle
                enabled: card.threats.keyButtonEnabled
                onClicked: card.threats.saveKey()
            }
        }
    }
}
