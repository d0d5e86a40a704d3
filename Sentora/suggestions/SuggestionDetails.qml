import QtQuick
import QtQuick.Controls
import Sentora.Kit
import Sentora.Suggestions

// What an opened suggestion card shows: the server, its address, how it was decided and its
// company, then the two answers for this server, with the whole website and the whole app in
// their menus.
Column {
    id: details

    // The card's texts: `details` (label and value, pair after pair), `allow` and `block` (the menu items
    // server, site and app; site empty without a website).
    property var texts: ({})

    // `scope` is "server", "site" or "app".
    signal answered(bool block, string scope)

    spacing: 10

    Grid {
        columns: 2
        columnSpacing: 14
        rowSpacing: 4
        Repeater {
            model: details.texts.details || []
            delegate: TextEdit {
                required property var modelData
                text: modelData.text
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: !modelData.label
                color: modelData.label ? Theme.textTertiary : Theme.textSecondary
                font: AppFont.font(12)
            }
        }
    }
    Row {
        spacing: 8
        AnswerMenuButton {
            objectName: "allowMenu"
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Allow…")
            items: details.texts.allow || ({})
            onAnswered: scope => details.answered(false, scope)
        }
        AnswerMenuButton {
            objectName: "blockMenu"
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Block…")
            items: details.texts.block || ({})
            onAnswered: scope => details.answered(true, scope)
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, details.width - x)
            text: qsTr("Click for this server, or open the menu for the whole website or the whole app.")
            wrapMode: Text.Wrap
            color: Theme.textTertiary
            font: AppFont.font(12)
        }
    }
}
