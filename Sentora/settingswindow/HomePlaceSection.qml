import QtQuick
import Sentora.Kit
import Sentora.Rules
import Sentora.SettingsWindow

// Where this computer is, for the world map's lines: the home place, a city search whose first
// six finds are chips, "Use My Location" once, and why the location could not be found.
SettingsSection {
    id: section

    required property RuleStore rules
    // The new home; the window hands it to the model. An empty country is none.
    signal homeChosen(double lat, double lon, string city, string country)

    readonly property alias view: home

    // A still picture's variant: "search" shows what a search for "us" finds.
    function showVariant(variant) {
        if (variant === "search") home.query = "us"
    }

    symbol: "location"
    title: qsTr("Where this computer is")
    sentence: qsTr("Used only to draw lines from your computer on the world map.")

    HomePlaceState {
        id: home
        rules: section.rules
        onHomeChosen: (lat, lon, city, country) => section.homeChosen(lat, lon, city, country)
    }

    SettingsRow {
        objectName: "currentPlace"
        title: qsTr("Current place")
        detail: home.detail
        ActionButton {
            primary: false
            compact: true
            text: qsTr("Use My Location")
            onClicked: home.useMyLocation()
        }
    }
    SettingsField {
        objectName: "citySearch"
        prompt: qsTr("Search a city")
        symbol: "magnifyingglass"
        text: home.query
        onTextChanged: home.query = text
    }
    ChipGrid {
        visible: home.chips.length > 0
        items: home.chips.map(chip => ({ title: chip.title, action: () => home.pickCity(chip.index) }))
    }
    Text {
        visible: home.error !== ""
        width: parent ? parent.width : 0
        text: home.error
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Qt.rgba(1.0, 0.302, 0.427, 1)
        font: AppFont.font(12)
    }
}
