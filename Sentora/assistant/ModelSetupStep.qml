import QtQuick
import Sentora.Assistant
import Sentora.Kit

// One step of the model set-up guide: its numbered circle (a green check once done), its title,
// and, only while it is the current step, its explanation and its controls.
Row {
    id: step

    property int number: 1
    property int stepState: ModelSetupGuide.ToCome
    property string title
    property string explanation
    default property alias controls: controlColumn.data
    readonly property bool current: stepState === ModelSetupGuide.Current

    spacing: 10

    Symbol {
        id: icon
        symbol: step.stepState === ModelSetupGuide.Done ? "checkmark.circle.fill" : step.number + ".circle"
        pointSize: 16
        color: step.stepState === ModelSetupGuide.Done ? Theme.success
             : step.current ? Theme.accentPale : Theme.textTertiary
    }
    Column {
        width: step.width - icon.width - step.spacing
        spacing: 6
        Text {
            text: step.title
            font: AppFont.font(14, 500)
            color: step.current ? Theme.textPrimary : Theme.textSecondary
        }
        Text {
            visible: step.current
            width: parent.width
            text: step.explanation
            textFormat: Text.PlainText
            font: AppFont.font(12)
            color: Theme.textSecondary
            wrapMode: Text.Wrap
        }
        Column {
            id: controlColumn
            visible: step.current
            width: parent.width
            spacing: 8
        }
    }
}
