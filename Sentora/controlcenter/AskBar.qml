import QtQuick
import QtQuick.Controls
import Sentora.Assistant
import Sentora.ControlCenter
import Sentora.Kit
import Sentora.Mascot
import Sentora.Scheduling

// Home's Ask bar: ready-made orders, the composer (its field, the thinking waves, the line that
// says whether the assistant's model can be used, the send button), the model server's set-up
// guide while the model cannot be used, then the plan waiting for Apply or the last message.
Column {
    id: bar

    required property AskBoxState ask
    required property Scheduler scheduler
    // The room beside the bar's leading edge, where the mascot stands outside the composer.
    property real mascotRoom: 0

    spacing: 14

    // Gives the field the keyboard.
    function focusField() { field.forceActiveFocus() }

    Flow {
        width: parent.width
        spacing: 8
        Repeater {
            model: bar.ask.chipTitles
            delegate: Chip {
                required property int index
                required property string modelData
                title: modelData
                symbol: bar.ask.chipSymbols[index]
                action: () => { if (bar.ask.useChip(index)) bar.focusField() }
            }
        }
    }

    Item {
        id: composer
        width: parent.width
        implicitHeight: inner.implicitHeight + 36

        AskFieldDrawing {
            x: -margin
            y: -margin
            width: parent.width + 2 * margin
            height: parent.height + 2 * margin
            radius: 18
            focused: field.activeFocus
        }
        MascotPicture {
            // 104 points high where the room allows, smaller where it is tight, none in a narrow window.
            height: Math.min(104, bar.mascotRoom - 18)
            visible: height >= 56
            x: -width - 18
            y: 0
            picture: "MascotAsk"
        }
        Column {
            id: inner
            x: 18
            y: 18
            width: parent.width - 36
            spacing: 14

            Row {
                width: parent.width
                spacing: 10
                Symbol {
                    id: sparkle
                    symbol: "sparkle"
                    pointSize: 18
                    color: Qt.rgba(233 / 255, 213 / 255, 1, 1)
                    bottomColor: Theme.accentBright
                }
                Item {
                    width: parent.width - sparkle.width - parent.spacing
                    height: Math.max(44, Math.min(field.implicitHeight, field.lineHeight * 4 + 8))
                    TextArea {
                        id: field
                        objectName: "askField"
                        readonly property real lineHeight: fontMetrics.lineSpacing
                        anchors.fill: parent
                        visible: !KitEnvironment.snapshotMode
                        topPadding: 0
                        leftPadding: 0
                        rightPadding: 0
                        bottomPadding: 0
                        background: null
                        text: bar.ask.text
                        onTextChanged: if (text !== bar.ask.text) bar.ask.text = text
                        wrapMode: TextEdit.Wrap
                        textFormat: TextEdit.PlainText
                        color: Theme.textPrimary
                        selectionColor: Theme.accent
                        font: AppFont.font(16)
                        placeholderText: qsTr("Ask Vigila anything… “block Teams”, “allow Anthropic”")
                        placeholderTextColor: Theme.textTertiary
                        Accessible.name: qsTr("Ask Vigila")
                        Keys.onReturnPressed: event => {
                            if (event.modifiers & Qt.ShiftModifier) {
                                event.accepted = false
                            } else {
                                bar.ask.send()
                            }
                        }
                        Keys.onEnterPressed: bar.ask.send()
                        FontMetrics {
                            id: fontMetrics
                            font: field.font
                        }
                    }
                    Text {
                        visible: KitEnvironment.snapshotMode
                        width: parent.width
                        text: bar.ask.text !== "" ? bar.ask.text : qsTr("Ask Vigila anything… “block Teams”, “allow Anthropic”")
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: bar.ask.text !== "" ? Theme.textPrimary : Theme.textTertiary
                        font: AppFont.font(16)
                    }
                }
            }

            ModeWaves {
                width: parent.width
                height: bar.ask.thinking ? 54 : 0
                visible: bar.ask.thinking
                opacity: bar.ask.thinking ? 1 : 0
                scale: bar.ask.thinking ? 1 : 0.96
                level: bar.ask.level
                killSwitch: bar.ask.killSwitch
                still: KitEnvironment.reduceMotion || KitEnvironment.snapshotMode
                Accessible.role: Accessible.Animation
                Accessible.name: qsTr("Vigila is thinking")
                Behavior on opacity { enabled: !KitEnvironment.reduceMotion; NumberAnimation { duration: 350; easing.type: Easing.InOutQuad } }
                Behavior on scale { enabled: !KitEnvironment.reduceMotion; NumberAnimation { duration: 350; easing.type: Easing.InOutQuad } }
            }

            Item {
                width: parent.width
                height: Math.max(statusLine.implicitHeight, send.height)
                AskStatusLine {
                    id: statusLine
                    anchors.left: parent.left
                    anchors.right: send.left
                    anchors.rightMargin: 14
                    anchors.verticalCenter: parent.verticalCenter
                    ask: bar.ask
                }
                AbstractButton {
                    id: send
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: 32
                    height: 32
                    enabled: bar.ask.canSend
                    Accessible.name: qsTr("Send")
                    onClicked: bar.ask.send()
                    background: Rectangle {
                        radius: 16
                        gradient: Gradient {
                            GradientStop { position: 0; color: send.enabled ? Theme.accentBright : Qt.rgba(1, 1, 1, 0.12) }
                            GradientStop { position: 1; color: send.enabled ? Theme.accent : Qt.rgba(1, 1, 1, 0.12) }
                        }
                    }
                    contentItem: Item {
                        Symbol {
                            anchors.centerIn: parent
                            symbol: "arrow.up"
                            pointSize: 14
                            color: Theme.textPrimary
                        }
                    }
                }
            }
        }
    }

    Loader {
        width: parent.width
        active: bar.ask.showsGuide
        visible: active
        sourceComponent: OllamaGuide {
            engine: bar.ask.ai
            scheduler: bar.scheduler
        }
    }

    PlanCard {
        objectName: "planCard"
        visible: bar.ask.hasPlan
        width: parent.width
        ask: bar.ask
    }
    Text {
        visible: !bar.ask.hasPlan && bar.ask.message !== ""
        x: 4
        width: parent.width - 8
        text: bar.ask.message
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Theme.textSecondary
        font: AppFont.font(14)
    }
}
