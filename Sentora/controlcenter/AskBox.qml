import QtQuick
import Sentora.Assistant
import Sentora.ControlCenter
import Sentora.Kit

// The ask box: a field for an order to Vigila with its send button, and under it the plan
// waiting for Apply or Cancel, or the message that came of the last order.
Column {
    id: box

    required property AskBoxState ask
    // The security mode's raw name and the kill switch, for the colours of the thinking waves.
    property string level: "home"
    property bool killSwitch: false

    spacing: 8

    // Gives the field the keyboard.
    function focusField() {
        field.forceActiveFocus()
    }

    Item {
        id: fieldLine
        width: parent.width
        implicitHeight: Math.max(field.implicitHeight, 24) + 18

        // The plate: a gradient line and a violet glow while the field has the focus.
        AskFieldDrawing {
            x: -margin
            y: -margin
            width: parent.width + 2 * margin
            height: parent.height + 2 * margin
            radius: 14
            focused: field.activeFocus
        }
        Symbol {
            id: sparkle
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            symbol: "sparkle"
            pointSize: 13
            color: Theme.accentPale
            bottomColor: Theme.accentBright
            Accessible.ignored: true
        }
        TextInput {
            id: field
            anchors.left: sparkle.right
            anchors.leftMargin: 8
            anchors.right: waves.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: box.ask.text
            onTextEdited: box.ask.text = text
            onAccepted: box.ask.send()
            clip: true
            color: Theme.textPrimary
            selectionColor: Theme.accent
            font: AppFont.font(14)
            Accessible.name: qsTr("Ask Vigila")
            Text {
                visible: field.text === ""
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Ask Vigila… “block Teams”")
                color: Theme.textTertiary
                font: field.font
            }
        }
        ModeWaves {
            id: waves
            visible: box.ask.thinking
            anchors.right: send.left
            anchors.rightMargin: visible ? 8 : 0
            anchors.verticalCenter: parent.verticalCenter
            width: visible ? 70 : 0
            height: 18
            level: box.level
            killSwitch: box.killSwitch
            still: KitEnvironment.reduceMotion || KitEnvironment.snapshotMode
            Accessible.role: Accessible.Animation
            Accessible.name: qsTr("Vigila is thinking")
        }
        Rectangle {
            id: send
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            width: 24
            height: 24
            radius: 12
            enabled: box.ask.canSend
            gradient: Gradient {
                GradientStop { position: 0; color: box.ask.canSend ? Theme.accentBright : Qt.rgba(1, 1, 1, 0.12) }
                GradientStop { position: 1; color: box.ask.canSend ? Theme.accent : Qt.rgba(1, 1, 1, 0.12) }
            }
            Accessible.role: Accessible.Button
            Accessible.name: qsTr("Send")
            Symbol {
                anchors.centerIn: parent
                symbol: "arrow.up"
                pointSize: 11
                color: Theme.textPrimary
            }
            MouseArea {
                anchors.fill: parent
                onClicked: box.ask.send()
            }
        }
    }

    GlowOutline {
        visible: box.ask.hasPlan
        width: parent.width
        radius: 12
        active: true
        Item {
            width: box.width
            implicitHeight: Math.max(summary.implicitHeight, apply.implicitHeight) + 20
            Text {
                id: summary
                anchors.left: parent.left
                anchors.leftMargin: 10
                anchors.right: cancel.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: box.ask.planSummary
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                color: Theme.textPrimary
                font: AppFont.font(12)
            }
            ActionButton {
                id: cancel
                anchors.right: apply.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                primary: false
                compact: true
                text: qsTr("Cancel")
                onClicked: box.ask.cancel()
            }
            ActionButton {
                id: apply
                anchors.right: parent.right
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                compact: true
                text: qsTr("Apply")
                onClicked: box.ask.apply()
            }
        }
    }

    Text {
        visible: !box.ask.hasPlan && box.ask.message !== ""
        x: 4
        width: parent.width - 8
        text: box.ask.message
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
        color: Theme.textSecondary
        font: AppFont.font(12)
    }
}
