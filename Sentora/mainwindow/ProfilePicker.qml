import QtQuick
import Sentora.MainWindow
import Sentora.Rules

// The active place: "No profile", then the user's places. With no places it is not shown and
// takes no room.
SettingsPicker {
    id: picker

    required property RuleStore rules

    PickerState {
        id: state
        rules: picker.rules
    }

    visible: state.hasProfiles
    height: visible ? implicitHeight : 0
    label: qsTr("Profile")
    titles: state.profileEntries
    current: state.profile
    title: state.profileTitle
    symbol: ""
    onChosen: entry => state.chooseProfile(entry)
}
