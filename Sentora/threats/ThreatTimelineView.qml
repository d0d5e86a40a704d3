import QtQuick
import Sentora.Kit

// A flagged destination's story: four steps joined by connectors, each a tinted circle with its
// symbol beside its title, time, detail and bullets.
Column {
    id: timeline

    // {symbol, color, nextColor, title, detail, bullets, time, last} per step, as the state makes them.
    property var steps: []

    function tint(name) {
        switch (name) {
        case "lavender": return "#A78BFA"
        case "amber": return "#FBBF24"
        case "red": return "#FF4D6D"
        case "green": return "#34D399"
        }
        return Theme.textSecondary
    }
    function faded(colour, alpha) { return Qt.rgba(colour.r, colour.g, colour.b, alpha) }

    spacing: 0
    Accessible.role: Accessible.StaticText
    Accessible.name: steps.map(step => step.title).join(". ")

    Repeater {
        model: timeline.steps
        delegate: Item {
            id: step
            required property var modelData
            readonly property color colour: timeline.tint(modelData.color)
            width: timeline.width
            implicitHeight: content.implicitHeight + 5 + (modelData.last ? 0 : 16)

            // From below this step's circle down to the next one.
            Rectangle {
                visible: !step.modelData.last
                x: 13
                y: 30
                width: 2
                height: step.height - 30
                gradient: Gradient {
                    GradientStop { position: 0; color: timeline.faded(step.colour, 0.55) }
                    GradientStop { position: 1; color: timeline.faded(timeline.tint(step.modelData.nextColor), 0.55) }
                }
            }
            Rectangle {
                width: 28
                height: 28
                radius: 14
                color: timeline.faded(step.colour, 0.18)
                border.width: 1.2
                border.color: timeline.faded(step.colour, 0.7)
                Symbol {
                    anchors.centerIn: parent
                    symbol: step.modelData.symbol
                    pointSize: 12
                    color: step.colour
                }
            }
            Column {
                id: content
                x: 40
                y: 5
                width: step.width - x
                spacing: 4
                Item {
                    width: parent.width
                    height: Math.max(title.implicitHeight, time.implicitHeight)
                    Text {
                        id: title
                        width: parent.width - (time.visible ? time.implicitWidth + 8 : 0)
                        text: step.modelData.title
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: Theme.textPrimary
                        font: AppFont.font(13, 600)
                    }
                    Text {
                        id: time
                        visible: text !== ""
                        anchors.right: parent.right
                        anchors.baseline: title.baseline
                        text: step.modelData.time
                        color: Theme.textTertiary
                        font: AppFont.font(12, 400)
                    }
                }
                Text {
                    visible: text !== ""
                    width: parent.width
                    text: step.modelData.detail
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Theme.textSecondary
                    font: AppFont.font(12, 400)
                }
                Repeater {
                    model: step.modelData.bullets
                    delegate: Row {
                        required property string modelData
                        spacing: 6
                        Rectangle {
                            y: bullet.y + bullet.font.pixelSize / 2 - 2
                            width: 4
                            height: 4
                            radius: 2
                            color: step.colour
                        }
                        Text {
                            id: bullet
                            width: content.width - 10
                            text: parent.modelData
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: Theme.textSecondary
                            font: AppFont.font(12, 400)
                        }
                    }
                }
            }
        }
    }
}
