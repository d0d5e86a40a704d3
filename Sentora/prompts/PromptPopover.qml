import QtQuick
import QtQuick.Controls
import Sentora.Kit
import Sentora.Prompts

// What a chip of the prompt card opens, on a glass plate below the chips: the answer's options,
// the connection's technical details, or why people block such a destination.
GlassSurface {
    id: popover

    required property var prompt
    // "options", "details" or "why".
    property string kind

    readonly property color valueText: Qt.rgba(1, 1, 1, 0.65)
    readonly property color secondaryText: Qt.rgba(1, 1, 1, 0.55)

    // The why-block panel keeps its own margins.
    readonly property real margin: kind === "why" ? 0 : 16

    radius: 14
    height: body.implicitHeight + 2 * margin

    Column {
        id: body
        x: popover.margin
        y: popover.margin
        width: popover.width - 2 * popover.margin
        spacing: popover.kind === "options" ? 12 : 6

        // Options.
        Text {
            visible: popover.kind === "options"
            text: qsTr("Remember my answer")
            color: "white"
            font: AppFont.font(14, 500)
        }
        Row {
            visible: popover.kind === "options"
            spacing: 10
            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: 110
                text: qsTr("For how long")
                color: popover.secondaryText
                font: AppFont.font(12)
            }
            ComboBox {
                width: body.width - 120
                model: popover.prompt.lifetimeLabels
                currentIndex: popover.prompt.lifetimeIndex
                onActivated: index => popover.prompt.chooseLifetime(index)
            }
        }
        Row {
            visible: popover.kind === "options"
            spacing: 10
            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: 110
                text: qsTr("For which address")
                color: popover.secondaryText
                font: AppFont.font(12)
            }
            ComboBox {
                width: body.width - 120
                model: popover.prompt.scopeLabels
                currentIndex: popover.prompt.scopeIndex
                onActivated: index => popover.prompt.chooseScope(index)
            }
        }
        Text {
            visible: popover.kind === "options"
            width: body.width
            text: qsTr("“Always” creates a rule you can change later in Rules.")
            color: popover.secondaryText
            font: AppFont.font(12)
            wrapMode: Text.WordWrap
        }

        // Details.
        Text {
            visible: popover.kind === "details"
            bottomPadding: 2
            text: qsTr("Technical details")
            color: "white"
            font: AppFont.font(14, 500)
        }
        Repeater {
            model: popover.kind === "details" ? popover.prompt.detailRows : []
            delegate: Row {
                required property var modelData
                spacing: 10
                Text {
                    width: 72
                    text: modelData.label
                    color: popover.secondaryText
                    font: AppFont.font(12)
                }
                TextEdit {
                    width: body.width - 82
                    text: modelData.value
                    textFormat: TextEdit.PlainText
                    readOnly: true
                    selectByMouse: true
                    // Between words; a path without spaces still breaks where it must.
                    wrapMode: TextEdit.Wrap
                    color: popover.valueText
                    font.family: "monospace"
                    font.pixelSize: 12
                }
            }
        }

        // Why block this?
        WhyBlockPanel {
            visible: popover.kind === "why"
            why: popover.prompt.why
        }
    }
}
