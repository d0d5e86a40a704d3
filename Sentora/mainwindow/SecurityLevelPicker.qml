import QtQuick
import Sentora.MainWindow
import Sentora.Rules

// The security mode in force; its hover help is the mode's summary.
SettingsPicker {
    id: picker

    required property RuleStore rules

    PickerState {
        id: state
        rules: picker.rules
    }

    label: qsTr("Security")
    titles: state.levelTitles
    symbols: state.levelSymbols
    current: state.level
    help: state.levelSummary
    onChosen: entry => state.chooseLevel(entry)
}
