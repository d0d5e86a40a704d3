import QtQuick
import QtQuick.Controls
import Sentora.Activity
import Sentora.Kit

// The answer to a history question: the question, a summary sentence and up to eight apps with
// their hosts and bytes; without an answer, why there is nothing to search and a way to Settings.
Item {
    id: card

    // The page state's `history`.
    property var history: ({})
    signal closed()
    signal settingsRequested()

    readonly property bool answered: history.answered === true
    implicitHeight: stack.implicitHeight + 32

    Rectangle {
        anchors.fill: parent
        radius: 18
        color: Qt.rgba(1, 1, 1, 0.04)
        border.width: 1
        border.color: Theme.hairline
    }

    Column {
        id: stack
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 8

        Row {
            width: parent.width
            spacing: 8
            Symbol {
                symbol: "sparkle.magnifyingglass"
                pointSize: 14
                color: Theme.accentBright
            }
            Text {
                width: parent.width - 60
                text: "\u201C" + (card.history.question || "") + "\u201D"
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                color: Theme.textPrimary
                font: AppFont.font(14, 500)
            }
            AbstractButton {
                id: closeButton
                width: 20
                height: 20
                Accessible.name: qsTr("Close")
                ToolTip.visible: hovered
                ToolTip.text: qsTr("Close")
                contentItem: Symbol {
                    symbol: "xmark"
                    pointSize: 13
                    color: closeButton.hovered ? Theme.textPrimary : Theme.textTertiary
                }
                onClicked: card.closed()
            }
        }

        Text {
            visible: card.answered
            width: parent.width
            text: card.history.summary || ""
            wrapMode: Text.Wrap
            color: Theme.textSecondary
            font: AppFont.font(14, 400)
        }
        Repeater {
            model: card.answered ? card.history.apps : []
            delegate: Item {
                id: appLine
                required property var modelData
                width: stack.width
                height: Math.max(names.implicitHeight, bytes.implicitHeight)

                AppIconTile {
                    id: icon
                    visible: appLine.modelData.known
                    size: 22
                    name: appLine.modelData.name
                }
                Column {
                    id: names
                    anchors.left: appLine.modelData.known ? icon.right : parent.left
                    anchors.leftMargin: appLine.modelData.known ? 8 : 0
                    anchors.right: bytes.left
                    anchors.rightMargin: 8
                    spacing: 2
                    Text {
                        width: parent.width
                        text: appLine.modelData.name
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: Theme.textPrimary
                        font: AppFont.font(14, 500)
                    }
                    Text {
                        width: parent.width
                        text: appLine.modelData.hosts
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: Theme.textTertiary
                        font: AppFont.font(12, 400)
                    }
                }
                Column {
                    id: bytes
                    anchors.right: parent.right
                    spacing: 2
                    TabularText {
                        anchors.right: parent.right
                        text: "\u2191 " + appLine.modelData.sent
                        color: Theme.textPrimary
                        font: AppFont.font(12, 400)
                    }
                    TabularText {
                        anchors.right: parent.right
                        text: "\u2193 " + appLine.modelData.received
                        color: Theme.textTertiary
                        font: AppFont.font(12, 400)
                    }
                }
            }
        }

        Text {
            visible: !card.answered
            width: parent.width
            text: qsTr("Searching history needs \u201CKeep a connection history\u201D. It stays on this computer and is deleted after 7 days.")
            wrapMode: Text.Wrap
            color: Theme.textSecondary
            font: AppFont.font(12, 400)
        }
        ActionButton {
            visible: !card.answered
            primary: false
            compact: true
            text: qsTr("Open Settings")
            onClicked: card.settingsRequested()
        }
    }
}
