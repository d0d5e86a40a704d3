import QtQuick
import Sentora

// The security mode in force; its hover help is the mode's summary.
SettingsPicker {
    id: picker

    required property AppModel model

    PickerState {
        id: state
        model: picker.model
    }

    label: qsTr("Security")
    titles: state.levelTitles
    symbols: state.levelSymbols
    current: state.level
    help: state.levelSummary
    onChosen: entry => state.chooseLevel(entry)
}
