import QtQuick
import Qt5Compat.GraphicalEffects
import Sentora.HelpCenter
import Sentora.Kit

// The card hover help opens beside a control: a header glowing round the topic's symbol, the
// title with its shortcut, the summary and, when the topic has online documentation, "Learn
// more". An arrow on its leading edge points at the control. `topic` is a map of HelpTopicView.
Item {
    id: card

    property var topic: ({})

    implicitWidth: 300 + arrow.width
    implicitHeight: plate.height

    // The arrow towards the control: a square turned on its corner, half under the plate.
    Item {
        id: arrow
        width: 9
        height: 18
        anchors.verticalCenter: parent.verticalCenter
        Rectangle {
            x: 3
            anchors.verticalCenter: parent.verticalCenter
            width: 13
            height: 13
            rotation: 45
            color: Qt.rgba(0.078, 0.063, 0.098, 1)
            border.width: 1
            border.color: Theme.hairline
        }
    }
    Rectangle {
        id: plate
        x: arrow.width
        width: 300
        height: column.height
        radius: 12
        color: Qt.rgba(0.078, 0.063, 0.098, 1)
        border.width: 1
        border.color: Theme.hairline
        clip: true

        Column {
            id: column
            width: parent.width

            Item {
                width: parent.width
                height: 130
                Rectangle {
                    anchors.fill: parent
                    radius: plate.radius
                    gradient: Gradient {
                        GradientStop { position: 0; color: Qt.rgba(0.227, 0.106, 0.278, 1) }
                        GradientStop { position: 1; color: Qt.rgba(0.078, 0.063, 0.098, 1) }
                    }
                }
                RadialGradient {
                    anchors.fill: parent
                    horizontalRadius: 120
                    verticalRadius: 120
                    gradient: Gradient {
                        GradientStop { position: 0; color: Qt.rgba(0.486, 0.227, 0.929, 0.45) }
                        GradientStop { position: 1; color: "transparent" }
                    }
                }
                GlassIcon {
                    anchors.centerIn: parent
                    symbol: card.topic.symbol ?? ""
                    size: 72
                    tint: Theme.accentBright
                }
            }
            Column {
                x: 16
                width: parent.width - 32
                topPadding: 16
                bottomPadding: 16
                spacing: 10
                Row {
                    spacing: 8
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: card.topic.title ?? ""
                        textFormat: Text.PlainText
                        color: Theme.textPrimary
                        font: AppFont.font(17, 600)
                    }
                    ShortcutChip {
                        visible: (card.topic.shortcut ?? "") !== ""
                        anchors.verticalCenter: parent.verticalCenter
                        text: card.topic.shortcut ?? ""
                    }
                }
                Text {
                    width: parent.width
                    text: card.topic.summary ?? ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Theme.textSecondary
                    font: AppFont.font(14)
                }
                Item {
                    visible: (card.topic.docs ?? "") !== ""
                    width: parent.width
                    height: learn.implicitHeight
                    ActionButton {
                        id: learn
                        objectName: "learnMore"
                        anchors.right: parent.right
                        primary: false
                        text: qsTr("Learn more")
                        onClicked: Qt.openUrlExternally(card.topic.docs)
                    }
                }
            }
        }
    }
}
