import QtQuick
import Sentora.MainWindow
import Sentora.Rules

// How the filter answers connections no rule decides: Alert, Vigila Pilot, Silent – allow or
// Silent – deny.
SettingsPicker {
    id: picker

    required property RuleStore rules

    PickerState {
        id: state
        rules: picker.rules
    }

    label: qsTr("Mode")
    titles: state.modeTitles
    symbols: state.modeSymbols
    current: state.mode
    help: state.modeHelp
    onChosen: entry => state.chooseMode(entry)
}
