import QtQuick
import Sentora.Kit

// Why people block the destination a prompt asks about, from one built-in knowledge entry: what
// it is, what it usually sends, why people block it and what stops working, then what this
// computer itself has seen of the same vendor or site. 360 points wide, as tall as its text;
// its only control is the source link. Texts of the entry and findings are shown as stored.
Item {
    id: panel

    // title, summary, sends, whyBlock and ifBlocked (absent when the entry has none), seen and
    // findings (absent when nothing was seen), source and sourceURL (absent without a source).
    property var why: ({})

    readonly property real textWidth: width - 32

    width: 360
    implicitHeight: column.implicitHeight + 32

    component Heading: Text {
        topPadding: 4
        color: Theme.textPrimary
        font: AppFont.font(12, 600)
    }
    component Paragraph: Text {
        width: panel.textWidth
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Theme.textSecondary
        font: AppFont.font(12)
    }

    Column {
        id: column
        x: 16
        y: 16
        width: panel.textWidth
        spacing: 8

        Text {
            objectName: "whyTitle"
            width: parent.width
            text: panel.why.title || ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.textPrimary
            font: AppFont.font(14, 500)
        }
        Paragraph {
            text: panel.why.summary || ""
        }
        Heading {
            text: qsTr("It usually sends")
        }
        Repeater {
            model: panel.why.sends || []
            delegate: Row {
                required property string modelData
                width: panel.textWidth
                spacing: 6
                Symbol {
                    symbol: "arrow.up.forward"
                    pointSize: 12
                    color: Theme.warning
                }
                Text {
                    width: parent.width - 22
                    text: modelData
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Theme.textSecondary
                    font: AppFont.font(12)
                }
            }
        }
        Heading {
            visible: panel.why.whyBlock !== undefined
            text: qsTr("Why people block it")
        }
        Paragraph {
            visible: panel.why.whyBlock !== undefined
            text: panel.why.whyBlock || ""
        }
        Heading {
            visible: panel.why.ifBlocked !== undefined
            text: qsTr("If you block it")
        }
        Paragraph {
            visible: panel.why.ifBlocked !== undefined
            text: panel.why.ifBlocked || ""
        }
        Item {
            width: parent.width
            height: 5
            Rectangle {
                y: 2
                width: parent.width
                height: 1
                color: Theme.hairline
            }
        }
        Heading {
            topPadding: 0
            text: qsTr("Seen on this computer")
        }
        Paragraph {
            objectName: "whySeen"
            text: panel.why.seen !== undefined ? panel.why.seen : qsTr("Nothing yet: this is the first connection to it.")
        }
        Repeater {
            model: panel.why.findings || []
            delegate: Text {
                required property string modelData
                width: panel.textWidth
                text: "· " + modelData
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.textTertiary
                font: AppFont.font(12)
            }
        }
        Paragraph {
            color: Theme.textTertiary
            text: qsTr("The content is encrypted: Vigila sees how much is sent, not what it says.")
        }
        Text {
            objectName: "whySource"
            visible: panel.why.source !== undefined
            text: panel.why.source || ""
            textFormat: Text.PlainText
            color: Theme.accentPale
            font: AppFont.font(12)
            HoverHandler {
                id: link
                cursorShape: Qt.PointingHandCursor
            }
            TapHandler {
                onTapped: Qt.openUrlExternally(panel.why.sourceURL)
            }
        }
    }
}
