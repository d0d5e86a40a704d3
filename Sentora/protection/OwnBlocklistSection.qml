import QtQuick
import QtQuick.Controls
import Sentora.Kit
import Sentora.Protection

// The user's own blocklist: the count with "Clear", the editor with "Add to blocklist" and the
// report of the lines that were not addresses, and the details with the entries and the
// self-test.
Column {
    id: section

    required property FirewallViewState viewState
    // The details start folded; a still picture may show them open.
    property bool detailsOpen: false

    spacing: 0

    ProtectionSettingRow {
        width: parent.width
        symbol: "number"
        title: qsTr("Your own blocklist")
        sentence: section.viewState.blocklistSentence

        ConfirmButton {
            objectName: "clearBlocklist"
            compact: true
            text: qsTr("Clear")
            question: qsTr("Clear your blocklist?")
            message: qsTr("Every address and range on it is removed.")
            confirm: qsTr("Clear")
            enabled: section.viewState.clearEnabled
            onConfirmed: section.viewState.clearBlocklist()
        }
    }

    Column {
        x: 44
        width: parent.width - 44
        spacing: 8

        GlowOutline {
            width: parent.width
            height: Math.max(70, Math.min(120, editor.contentHeight + 12))
            radius: 10
            active: false

            ScrollView {
                id: scroller
                visible: !KitEnvironment.snapshotMode || section.viewState.blocklistText !== ""
                anchors.fill: parent
                anchors.margins: 6
                TextArea {
                    id: editor
                    objectName: "blocklistEditor"
                    text: section.viewState.blocklistText
                    onTextChanged: section.viewState.blocklistText = text
                    readOnly: KitEnvironment.snapshotMode
                    wrapMode: TextEdit.NoWrap
                    textFormat: TextEdit.PlainText
                    color: Theme.textPrimary
                    selectionColor: Theme.accent
                    font.family: "monospace"
                    font.pixelSize: 12
                    padding: 0
                    background: null
                    Accessible.name: qsTr("Addresses to block")
                    // Typing replaces the binding above; the page's own changes (emptied after
                    // an add) come back through this.
                    Connections {
                        target: section.viewState
                        function onEditorChanged() {
                            if (editor.text !== section.viewState.blocklistText)
                                editor.text = section.viewState.blocklistText
                        }
                    }
                }
            }
            Text {
                visible: section.viewState.placeholderShown
                x: 11
                y: 11
                text: "203.0.113.7\n198.51.100.0/24"
                textFormat: Text.PlainText
                color: Theme.textTertiary
                font.family: "monospace"
                font.pixelSize: 12
            }
        }

        Row {
            width: parent.width
            spacing: 8
            ActionButton {
                id: add
                objectName: "addToBlocklist"
                primary: true
                compact: true
                text: qsTr("Add to blocklist")
                enabled: section.viewState.addEnabled
                onClicked: section.viewState.addToBlocklist()
            }
            Text {
                visible: text !== ""
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - add.width - 8
                text: section.viewState.report
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                color: Theme.danger
                font: AppFont.font(12)
            }
        }

        // The details: folded at first.
        Item {
            width: parent.width
            height: disclosure.implicitHeight
            Row {
                id: disclosure
                spacing: 6
                Symbol {
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: section.detailsOpen ? "chevron.down" : "chevron.right"
                    pointSize: 10
                    color: Theme.textSecondary
                }
                Text {
                    text: qsTr("Details")
                    color: Theme.textSecondary
                    font: AppFont.font(12)
                }
            }
            MouseArea {
                anchors.fill: disclosure
                cursorShape: Qt.PointingHandCursor
                onClicked: section.detailsOpen = !section.detailsOpen
            }
            Accessible.role: Accessible.Button
            Accessible.name: qsTr("Details")
            Accessible.onPressAction: section.detailsOpen = !section.detailsOpen
        }

        Column {
            visible: section.detailsOpen
            width: parent.width
            topPadding: 6
            spacing: 8

            // Columns at least 150 wide, sharing the width; each entry a capsule in its cell.
            Grid {
                id: chipGrid
                readonly property int cellColumns: Math.max(1, Math.floor((width + 6) / (150 + 6)))
                readonly property real cellWidth: (width - 6 * (cellColumns - 1)) / cellColumns
                visible: section.viewState.chips.length > 0
                width: parent.width
                columns: cellColumns
                spacing: 6
                Repeater {
                    model: section.viewState.chips
                    delegate: Item {
                        required property string modelData
                        width: chipGrid.cellWidth
                        height: capsule.height
                        Rectangle {
                            id: capsule
                            readonly property bool fits: metrics.advanceWidth + 16 <= parent.width
                            width: Math.min(parent.width, metrics.advanceWidth + 16)
                            height: metrics.height + 6
                            radius: height / 2
                            color: Theme.surfaceRaised
                            border.width: 1
                            border.color: Theme.hairline
                            TextMetrics {
                                id: metrics
                                text: modelData
                                font.family: "monospace"
                                font.pixelSize: 12
                            }
                            // Selectable for copying while the entry fits; shortened in the
                            // middle when it does not.
                            TextInput {
                                visible: capsule.fits
                                x: 8
                                y: 3
                                text: modelData
                                readOnly: true
                                selectByMouse: true
                                color: Theme.textSecondary
                                selectionColor: Theme.accent
                                font: metrics.font
                            }
                            Text {
                                visible: !capsule.fits
                                x: 8
                                y: 3
                                width: capsule.width - 16
                                text: modelData
                                textFormat: Text.PlainText
                                elide: Text.ElideMiddle
                                color: Theme.textSecondary
                                font: metrics.font
                            }
                        }
                    }
                }
            }
            Text {
                visible: text !== ""
                text: section.viewState.moreEntries
                textFormat: Text.PlainText
                color: Theme.textTertiary
                font: AppFont.font(12)
            }
            Item {
                width: parent.width
                height: selfTest.implicitHeight
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - selfTest.width - 8
                    text: section.viewState.selfTestStatus
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Theme.textSecondary
                    font: AppFont.font(12)
                }
                ActionButton {
                    id: selfTest
                    objectName: "selfTestButton"
                    anchors.right: parent.right
                    primary: false
                    compact: true
                    text: section.viewState.selfTestButton
                    onClicked: section.viewState.toggleSelfTestAddress()
                }
            }
            Text {
                width: parent.width
                text: section.viewState.checkHint
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.textTertiary
                font.family: "monospace"
                font.pixelSize: 12
            }
        }
    }
}
