import QtQuick
import QtQuick.Controls
import Sentora.Kit

// The settings' list of what the user told Vigila in their own words, newest first; deleting
// one also deletes the rules made from it.
SettingsSection {
    id: section

    // One object per preference: `id`, `sentence` (between quotation marks) and `detail`.
    property var preferences: []
    signal deleteRequested(string id)

    symbol: "text.quote"
    title: qsTr("Your preferences")
    sentence: qsTr("What you asked Vigila in your own words. Deleting one also deletes its rules.")

    Text {
        visible: section.preferences.length === 0
        width: parent ? parent.width : 0
        text: qsTr("Tell Vigila what you want on the Home page, like “never let Zoom connect at night”. Your preferences appear here.")
        wrapMode: Text.Wrap
        font: AppFont.font(12)
        color: Theme.textTertiary
    }
    Repeater {
        model: section.preferences
        delegate: Item {
            id: row
            required property var modelData
            objectName: "preference"
            width: parent ? parent.width : 0
            implicitHeight: Math.max(texts.implicitHeight, remove.implicitHeight)

            Column {
                id: texts
                width: row.width - remove.width - 12
                spacing: 2
                Text {
                    width: parent.width
                    text: row.modelData.sentence
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: AppFont.font(14, 500)
                    color: Theme.textPrimary
                }
                Text {
                    width: parent.width
                    text: row.modelData.detail
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: AppFont.font(12)
                    color: Theme.textTertiary
                }
            }
            ConfirmButton {
                id: remove
                objectName: "deletePreference"
                anchors.right: parent.right
                compact: true
                symbol: "trash"
                text: ""
                question: qsTr("Delete this preference and its rules?")
                message: qsTr("This can’t be undone.")
                confirm: qsTr("Delete")
                Accessible.name: qsTr("Delete this preference and its rules")
                ToolTip.visible: hovered
                ToolTip.delay: 600
                ToolTip.text: qsTr("Delete this preference and its rules")
                onConfirmed: section.deleteRequested(row.modelData.id)
            }
        }
    }
}
