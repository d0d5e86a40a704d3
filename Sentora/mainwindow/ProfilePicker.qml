import QtQuick
import Sentora

// The active place: "No profile", then the user's places. With no places it is not shown and
// takes no room.
SettingsPicker {
    id: picker

    required property AppModel model

    PickerState {
        id: state
        model: picker.model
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
