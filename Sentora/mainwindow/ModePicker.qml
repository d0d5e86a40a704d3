import QtQuick
import Sentora

// How the filter answers connections no rule decides: Alert, Vigila Pilot, Silent – allow or
// Silent – deny.
SettingsPicker {
    id: picker

    required property AppModel model

    PickerState {
        id: state
        model: picker.model
    }

    label: qsTr("Mode")
    titles: state.modeTitles
    symbols: state.modeSymbols
    current: state.mode
    help: state.modeHelp
    onChosen: entry => state.chooseMode(entry)
}
