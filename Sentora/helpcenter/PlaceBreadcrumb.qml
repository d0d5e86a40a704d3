import QtQuick
import Sentora.Kit

// Where a control lives, level by level, with chevrons between: the last level in light
// lavender, the others in secondary white. `parts` are the levels; `label` their spoken form.
Row {
    id: crumb

    property var parts: []
    property string label

    spacing: 4
    Accessible.role: Accessible.StaticText
    Accessible.name: crumb.label

    Repeater {
        model: crumb.parts
        Row {
            required property string modelData
            required property int index
            spacing: 4
            Symbol {
                visible: index > 0
                anchors.verticalCenter: parent.verticalCenter
                symbol: "chevron.right"
                pointSize: 9
                color: Theme.textTertiary
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: modelData
                textFormat: Text.PlainText
                color: index === crumb.parts.length - 1 ? Theme.accentPale : Theme.textSecondary
                font: AppFont.font(12)
                Accessible.ignored: true
            }
        }
    }
}
