import QtQuick
import QtQuick.Layouts
import Sentora.Kit
import Sentora.MainWindow
import Sentora.Mascot
import Sentora.Places
import Sentora.Rules
import Sentora.SettingsWindow

// Places: the active place, a card per place with its protection level and Wi-Fi networks, the
// new-place row, the three Wi-Fi switches and the current Wi-Fi. What the model does with a place
// (adding, removing, its networks and level) goes out through the signals; the window hands
// them to the model.
SettingsSection {
    id: section

    required property RuleStore rules
    required property ProfileManager profiles
    signal addPlace(string name)
    signal removePlace(string name)
    signal placeNetworks(string name, var ssids)
    signal placeLevel(string name, int level)

    readonly property alias view: placesState
    readonly property color rose: Qt.rgba(1.0, 0.302, 0.427, 1)

    symbol: "person.2"
    title: qsTr("Places")
    sentence: qsTr("Different rules for home, work or a café. Only the active place's rules, and rules for everywhere, apply.")

    PlacesSectionState {
        id: placesState
        rules: section.rules
        profiles: section.profiles
        onAddPlace: name => section.addPlace(name)
        onRemovePlace: name => section.removePlace(name)
        onPlaceNetworks: (name, ssids) => section.placeNetworks(name, ssids)
        onPlaceLevel: (name, level) => section.placeLevel(name, level)
    }

    SettingsRow {
        visible: placesState.hasPlaces
        title: qsTr("Active place")
        ProfilePicker { rules: section.rules }
    }

    Repeater {
        model: placesState.places
        delegate: Rectangle {
            id: card
            required property var modelData
            width: parent ? parent.width : 0
            height: cardColumn.implicitHeight + 24
            radius: 14
            color: Qt.rgba(1, 1, 1, 0.03)
            border.width: 1
            border.color: Theme.hairline

            Column {
                id: cardColumn
                x: 12
                y: 12
                width: card.width - 24
                spacing: 8

                RowLayout {
                    width: parent.width
                    spacing: 8
                    Text {
                        Layout.fillWidth: true
                        text: card.modelData.name
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: Theme.textPrimary
                        font: AppFont.font(14, 500)
                    }
                    ActionButton {
                        visible: card.modelData.addTitle !== ""
                        primary: false
                        compact: true
                        text: card.modelData.addTitle
                        onClicked: placesState.addCurrentNetwork(card.modelData.name)
                    }
                    ConfirmButton {
                        compact: true
                        symbol: "trash"
                        text: ""
                        Accessible.name: card.modelData.deleteLabel
                        question: card.modelData.deleteQuestion
                        message: qsTr("Its Wi-Fi networks and protection level are removed.")
                        confirm: qsTr("Delete")
                        onConfirmed: placesState.remove(card.modelData.name)
                    }
                }
                SettingsRow {
                    title: qsTr("Protection level")
                    SettingsPicker {
                        label: qsTr("Security mode")
                        titles: placesState.levelTitles
                        symbols: placesState.levelSymbols
                        current: card.modelData.level
                        onChosen: entry => placesState.chooseLevel(card.modelData.name, entry)
                    }
                }
                SettingsField {
                    id: networks
                    objectName: "networks"
                    prompt: qsTr("Wi-Fi networks (comma separated)")
                    symbol: "wifi"
                    text: card.modelData.networks
                    // A draft until Return or leaving the field: a comma being typed is kept.
                    onEditingFinished: placesState.commitNetworks(card.modelData.name, networks.text)
                }
            }
        }
    }

    Item {
        width: parent ? parent.width : 0
        height: Math.max(newName.height, addButton.height)
        SettingsField {
            id: newName
            objectName: "newPlaceName"
            width: parent.width - addButton.width - 8
            anchors.verticalCenter: parent.verticalCenter
            prompt: qsTr("New place name")
            symbol: "plus"
            onSubmitted: addButton.add()
        }
        ActionButton {
            id: addButton
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            compact: true
            text: qsTr("Add Place")
            enabled: placesState.canAdd(newName.text)
            onClicked: add()
            function add() {
                if (!enabled) return
                placesState.add(newName.text)
                newName.text = ""
            }
        }
    }

    SettingsToggle {
        title: qsTr("Switch place automatically when the Wi-Fi changes")
        checked: placesState.autoSwitch
        onToggled: on => placesState.setAutoSwitch(on)
    }
    Item {
        width: parent ? parent.width : 0
        height: 9
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            height: 1
            color: Theme.hairline
        }
    }
    SettingsToggle {
        title: qsTr("Detect fake Wi-Fi networks")
        checked: placesState.trustCheck
        onToggled: on => placesState.setTrustCheck(on)
    }
    Text {
        width: parent ? parent.width : 0
        text: qsTr("Warns if a Wi-Fi network you trust suddenly looks different \u2014 a common trick to get you to join a fake one instead. See the Trusted Wi-Fi button on the World map.")
        wrapMode: Text.Wrap
        color: Theme.textTertiary
        font: AppFont.font(12)
    }
    SettingsToggle {
        title: qsTr("Switch to Coffee shop mode on an open or weak network")
        checked: placesState.coffeeShopArmor
        onToggled: on => placesState.setCoffeeShopArmor(on)
    }
    RowLayout {
        width: parent ? parent.width : 0
        spacing: 10
        MascotPicture {
            Layout.preferredHeight: 44
            Layout.preferredWidth: 44
            height: 44
            picture: "MascotCoffeeArmor"
            Accessible.ignored: true
        }
        Text {
            Layout.fillWidth: true
            text: qsTr("Coffee Shop Armor: an unrecognised network with no password, or an old/weak one, switches Protection to Coffee shop automatically. Never overrides Paranoid or Under attack.")
            wrapMode: Text.Wrap
            color: Theme.textTertiary
            font: AppFont.font(12)
        }
    }
    SettingsRow {
        objectName: "wifiRow"
        title: placesState.wifiTitle
        detail: placesState.wifiDetail
        ActionButton {
            visible: !placesState.wifiShown
            primary: false
            compact: true
            text: qsTr("Check Again")
            onClicked: placesState.lookAgain()
        }
    }
}
