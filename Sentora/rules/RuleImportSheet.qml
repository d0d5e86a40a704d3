import QtQuick
import QtQuick.Controls
import Sentora.Kit
import Sentora.Logos
import Sentora.Rules

// The preview of a rules file before anything is stored: what is new, what replaces a stored
// rule, what is already there and which lines cannot be read, then Cancel or Import. Every text
// and count comes from the rule files service.
Item {
    id: sheet

    required property var files
    // The model's logo store, for the icons of the apps the rules name.
    property var logos: null
    signal finished()

    readonly property color green: Qt.rgba(52 / 255, 211 / 255, 153 / 255, 1)
    readonly property color violet: Qt.rgba(167 / 255, 139 / 255, 250 / 255, 1)
    readonly property color amber: Qt.rgba(251 / 255, 191 / 255, 36 / 255, 1)
    readonly property color dim: Qt.rgba(1, 1, 1, 0.55)

    width: 680
    height: 560

    ModePanelBackground {}

    Flickable {
        id: scroll
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: bar.top }
        contentHeight: body.implicitHeight + 48
        clip: true
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }

        Column {
            id: body
            x: 24
            y: 24
            width: scroll.width - 48
            spacing: 14

            Row {
                spacing: 16
                GlassIcon { symbol: "square.and.arrow.down"; size: 44; tint: sheet.violet }
                Column {
                    spacing: 3
                    anchors.verticalCenter: parent.verticalCenter
                    Text {
                        text: qsTr("Import rules")
                        color: "white"
                        font: AppFont.font(22, 600)
                    }
                    Text {
                        width: body.width - 60
                        text: sheet.files.intro
                        textFormat: Text.PlainText
                        color: Qt.rgba(1, 1, 1, 0.65)
                        font: AppFont.font(14)
                        wrapMode: Text.WordWrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                }
            }

            Row {
                id: tiles
                width: body.width
                spacing: 10
                Repeater {
                    model: [
                        { count: sheet.files.newCount, label: qsTr("new"), symbol: "plus.circle", tint: sheet.green },
                        { count: sheet.files.updatedCount, label: qsTr("updated"), symbol: "arrow.triangle.2.circlepath", tint: sheet.violet },
                        { count: sheet.files.alreadyCount, label: qsTr("already there"), symbol: "equal.circle", tint: sheet.dim },
                        { count: sheet.files.problemCount, label: sheet.files.problemsLabel, symbol: "exclamationmark.triangle",
                          tint: sheet.files.problemCount > 0 ? sheet.amber : sheet.dim }
                    ]
                    delegate: GlassSurface {
                        required property var modelData
                        width: (tiles.width - 30) / 4
                        height: tile.implicitHeight + 24
                        radius: 14
                        Row {
                            id: tile
                            x: 12
                            y: 12
                            spacing: 8
                            Symbol {
                                anchors.verticalCenter: parent.verticalCenter
                                symbol: modelData.symbol
                                pointSize: 16
                                color: modelData.tint
                            }
                            Column {
                                Text {
                                    text: Number(modelData.count).toLocaleString(Qt.locale(), "f", 0)
                                    color: "white"
                                    font: AppFont.font(18, 600)
                                }
                                Text {
                                    text: modelData.label
                                    color: sheet.dim
                                    font: AppFont.font(12)
                                }
                            }
                        }
                    }
                }
            }

            GlassSurface {
                visible: sheet.files.problemCount > 0
                width: body.width
                height: problems.implicitHeight + 32
                Column {
                    id: problems
                    x: 16
                    y: 16
                    width: parent.width - 32
                    spacing: 6
                    Text { text: qsTr("Problems"); color: "white"; font: AppFont.font(15, 600) }
                    Text {
                        text: qsTr("These lines can't be read, so they will be skipped.")
                        color: sheet.dim
                        font: AppFont.font(12)
                    }
                    Repeater {
                        model: sheet.files.problems
                        delegate: Row {
                            required property var modelData
                            spacing: 10
                            Text {
                                width: 56
                                text: modelData.line
                                color: sheet.amber
                                font: AppFont.font(12)
                            }
                            Text {
                                width: problems.width - 66
                                text: modelData.message
                                textFormat: Text.PlainText
                                color: Qt.rgba(1, 1, 1, 0.65)
                                font: AppFont.font(12)
                                wrapMode: Text.WordWrap
                            }
                        }
                    }
                }
            }

            GlassSurface {
                width: body.width
                height: rulesColumn.implicitHeight + 32
                Column {
                    id: rulesColumn
                    x: 16
                    y: 16
                    width: parent.width - 32
                    Text { text: sheet.files.rulesTitle; color: "white"; font: AppFont.font(15, 600) }
                    Text {
                        visible: text !== ""
                        text: sheet.files.rulesSentence
                        color: sheet.dim
                        font: AppFont.font(12)
                    }
                    Repeater {
                        model: sheet.files.rows
                        delegate: Column {
                            required property var modelData
                            required property int index
                            width: rulesColumn.width
                            Rectangle {
                                visible: index > 0
                                width: parent.width
                                height: 1
                                color: Qt.rgba(1, 1, 1, 0.1)
                            }
                            Item {
                                width: parent.width
                                height: line.implicitHeight + 14
                                Row {
                                    id: line
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: parent.width
                                    spacing: 10
                                    Item {
                                        width: 18
                                        height: 18
                                        anchors.verticalCenter: parent.verticalCenter
                                        LogoImage {
                                            anchors.fill: parent
                                            visible: modelData.appPath !== ""
                                            store: sheet.logos
                                            appPath: modelData.appPath
                                        }
                                        Symbol {
                                            anchors.centerIn: parent
                                            visible: modelData.appPath === ""
                                            symbol: "square.grid.2x2"
                                            pointSize: 14
                                            color: sheet.dim
                                        }
                                    }
                                    Text {
                                        anchors.verticalCenter: parent.verticalCenter
                                        width: line.width - 18 - 10 - trailing.width - 18
                                        text: modelData.sentence
                                        textFormat: Text.PlainText
                                        color: "white"
                                        font: AppFont.font(14)
                                        elide: Text.ElideMiddle
                                    }
                                    Row {
                                        id: trailing
                                        anchors.verticalCenter: parent.verticalCenter
                                        spacing: 8
                                        Chip {
                                            visible: modelData.group !== ""
                                            title: modelData.group
                                        }
                                        Text {
                                            visible: modelData.off
                                            anchors.verticalCenter: parent.verticalCenter
                                            text: qsTr("off")
                                            color: sheet.dim
                                            font: AppFont.font(12)
                                        }
                                        VerdictCapsule {
                                            anchors.verticalCenter: parent.verticalCenter
                                            kind: modelData.blocks ? "blocked" : "allowed"
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: bar.top }
        height: 1
        color: Qt.rgba(1, 1, 1, 0.1)
    }
    Item {
        id: bar
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: buttons.implicitHeight + 28
        Row {
            id: buttons
            anchors.right: parent.right
            anchors.rightMargin: 24
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10
            ActionButton {
                primary: false
                text: qsTr("Cancel")
                onClicked: { sheet.files.cancelImport(); sheet.finished() }
            }
            ActionButton {
                text: sheet.files.importLabel
                enabled: sheet.files.canImport
                onClicked: { sheet.files.confirmImport(); sheet.finished() }
            }
        }
    }
    Shortcut { sequence: "Escape"; onActivated: { sheet.files.cancelImport(); sheet.finished() } }
    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: sheet.files.canImport
        onActivated: { sheet.files.confirmImport(); sheet.finished() }
    }
}
