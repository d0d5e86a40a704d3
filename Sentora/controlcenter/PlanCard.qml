import QtQuick
import Sentora.ControlCenter
import Sentora.Kit

// The plan waiting for the user's yes or no: what it will change, how, and Cancel or Apply.
GlowOutline {
    id: card

    required property AskBoxState ask

    radius: 16
    active: true
    implicitHeight: column.implicitHeight + 32

    Column {
        id: column
        x: 16
        y: 16
        width: card.width - 32
        spacing: 8

        Row {
            width: parent.width
            spacing: 8
            GlassIcon {
                id: icon
                anchors.verticalCenter: parent.verticalCenter
                symbol: "checkmark.shield"
                size: 28
                tint: Theme.success
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, parent.width - icon.width - 8 - (aiChip.visible ? aiChip.width + 8 : 0))
                text: card.ask.planSummary
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: AppFont.font(17, 600)
                color: Theme.textPrimary
            }
            Chip {
                id: aiChip
                visible: card.ask.planUsedAI
                anchors.verticalCenter: parent.verticalCenter
                symbol: "sparkles"
                title: qsTr("understood by AI")
            }
        }
        Repeater {
            model: card.ask.planDetails
            delegate: Text {
                required property string modelData
                width: column.width
                text: "\u2022 " + modelData
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: AppFont.font(14)
                color: Theme.textSecondary
            }
        }
        Item {
            width: parent.width
            height: applyButton.implicitHeight
            ActionButton {
                anchors.right: applyButton.left
                anchors.rightMargin: 8
                primary: false
                text: qsTr("Cancel")
                onClicked: card.ask.cancel()
            }
            ActionButton {
                id: applyButton
                anchors.right: parent.right
                text: qsTr("Apply")
                onClicked: card.ask.apply()
            }
        }
    }

    Shortcut {
        enabled: card.visible
        sequences: [StandardKey.Cancel]
        onActivated: card.ask.cancel()
    }
}
