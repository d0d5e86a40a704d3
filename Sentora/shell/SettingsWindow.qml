import QtQuick
import QtQuick.Controls
import Sentora.Kit
import Sentora.MainWindow
import Sentora.SettingsWindow
import Sentora.Shell
import Sentora.Updates

// The Settings window: the settings page with the model's services, in the user's fonts.
//
// A section built in another area goes into its slot of the page (SettingsPage.slots names them
// in order) through `sectionViews`: a component of the section, made with the services it takes,
// for instance `sectionViews: ({ places: placesSection })` beside
// `Component { id: placesSection; PlacesSection { profiles: window.model.profiles } }`.
ApplicationWindow {
    id: window

    required property AppModel model
    required property AppCommands commands
    property bool snapshot: false

    title: qsTr("Settings")
    minimumWidth: 540
    minimumHeight: 600
    width: Math.min(720, Screen.desktopAvailableWidth)
    height: Math.min(820, Math.max(600, Screen.desktopAvailableHeight))
    color: Theme.backdropBase

    // A still picture's variant: a section, scrolled to the top, in one of its states.
    function showVariant(variant) {
        content.item.prepareVariant(variant)
        content.item.showVariant(variant)
    }

    AppFontRoot {
        id: content
        anchors.fill: parent
        content: SettingsPage {
            objectName: "settingsPage"
            rules: window.model.rules
            autopilot: window.model.autopilot
            geoUpdater: window.model.geoUpdater
            scheduler: window.model.scheduler
            onGeoUpdatesToggled: on => window.model.setGeoUpdates(on)
            onReverseLookupsToggled: on => window.model.setReverseLookups(on)
            sectionViews: ({ language: languageSection, places: placesSection, homePlace: homePlaceSection,
                            updates: updatesSection, preferences: preferencesSection })
        }
    }
    Component {
        id: placesSection
        PlacesSection {
            rules: window.model.rules
            profiles: window.model.profiles
            onAddPlace: name => window.model.addProfile(name)
            onRemovePlace: name => window.model.removeProfile(name)
            onPlaceNetworks: (name, ssids) => window.model.setProfileNetworkNames(ssids, name)
            onPlaceLevel: (name, level) => window.model.setProfileLevel(level, name)
        }
    }
    Component {
        id: homePlaceSection
        HomePlaceSection {
            rules: window.model.rules
            onHomeChosen: (lat, lon, city, country) => window.model.setHome(lat, lon, city, country)
        }
    }
    Component {
        id: preferencesSection
        PreferencesSection {
            preferences: window.model.preferenceRows
            onDeleteRequested: id => window.model.deletePreferenceWithID(id)
        }
    }
    Component {
        id: languageSection
        LanguageSection {
            still: window.snapshot
            onQuitRequested: window.commands.quit()
        }
    }
    Component {
        id: updatesSection
        UpdatesSection {
            updater: window.model.updater
            scheduler: window.model.scheduler
        }
    }
}
