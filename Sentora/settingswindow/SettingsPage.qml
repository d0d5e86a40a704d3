import QtQuick
import Sentora.Autopilot
import Sentora.Kit
import Sentora.Rules
import Sentora.Scheduling
import Sentora.SettingsWindow

// The Settings window's content: one scrolling column of sections over the security mode's
// backdrop. Every control writes its setting at once; there is no Save or Cancel.
//
// The sections stand in a fixed order of named slots. The page fills its own; a section built
// elsewhere is added by giving its slot a component in `sectionViews` (the window does it), and
// a slot with no component takes no room.
Item {
    id: page

    required property RuleStore rules
    required property Autopilot autopilot
    required property QtObject geoUpdater
    required property Scheduler scheduler
    // Components by slot name, for the sections other areas build.
    property var sectionViews: ({})
    // The switches whose change the model carries out: each stores the setting, then tells the
    // service that follows it.
    signal geoUpdatesToggled(bool on)
    signal reverseLookupsToggled(bool on)

    readonly property alias view: pageState
    readonly property var slots: [
        { name: "language", entrance: 0 },
        { name: "newConnections", entrance: 0 },
        { name: "preferences", entrance: 0 },
        { name: "places", entrance: 1 },
        { name: "homePlace", entrance: 2 },
        { name: "menuBar", entrance: 3 },
        { name: "fonts", entrance: 4 },
        { name: "worldMap", entrance: 4 },
        { name: "updates", entrance: 4 },
        { name: "connectionHistory", entrance: 5 }
    ]
    readonly property var views: Object.assign({
        newConnections: newConnections,
        menuBar: menuBar,
        fonts: fonts,
        worldMap: worldMap,
        connectionHistory: connectionHistory
    }, sectionViews)

    implicitWidth: 540
    implicitHeight: 600

    SettingsPageState {
        id: pageState
        rules: page.rules
        autopilot: page.autopilot
        geoUpdater: page.geoUpdater
        scheduler: page.scheduler
    }

    // A still picture's variant: the slot it names ("worldMap") scrolled to the top, with the
    // section's own variant after a dot ("fonts.menu"). A section may need to prepare it first,
    // which can build the window's content again: the window calls `prepareVariant` on this
    // page, then `showVariant` on the page it then holds.
    function prepareVariant(variant) {
        const parts = variant.split(".")
        const slot = slotNamed(parts[0])
        if (slot && parts.length > 1 && slot.item.prepareVariant) slot.item.prepareVariant(parts[1])
    }
    function showVariant(variant) {
        const parts = variant.split(".")
        const slot = slotNamed(parts[0])
        if (!slot) return
        shownSlot = slot
        Qt.callLater(() => {
            placeShownSlot()
            if (parts.length > 1 && slot.item.showVariant) slot.item.showVariant(parts[1])
        })
    }
    // The section a still picture shows at the top, placed again while the column settles.
    property Item shownSlot: null
    function placeShownSlot() {
        if (!shownSlot) return
        const bottom = column.y + column.height - scroll.height
        scroll.contentY = Math.max(0, Math.min(shownSlot.y + column.y - 24, bottom))
    }
    function slotNamed(name) {
        for (let i = 0; i < sections.count; ++i) {
            const slot = sections.itemAt(i)
            if (slot && slot.slotName === name && slot.item) return slot
        }
        return null
    }

    Backdrop {
        anchors.fill: parent
        level: pageState.securityLevel
        alert: pageState.alert
    }

    PageScroll {
        id: scroll
        objectName: "settingsScroll"
        anchors.fill: parent

        Column {
            id: column
            x: Math.max(24, (page.width - width) / 2)
            y: 24
            width: Math.min(820, page.width - 48)
            spacing: 16
            bottomPadding: 24
            onHeightChanged: page.placeShownSlot()

            Text {
                text: qsTr("Settings")
                color: Theme.textPrimary
                font: AppFont.font(26, 600)
                bottomPadding: 4
                Accessible.role: Accessible.Heading
            }
            Repeater {
                id: sections
                model: page.slots
                delegate: Loader {
                    id: slot
                    required property var modelData
                    readonly property string slotName: modelData.name
                    objectName: "section." + modelData.name
                    width: column.width
                    sourceComponent: page.views[modelData.name] ?? null
                    active: sourceComponent !== null
                    visible: active
                    Staggered { index: slot.modelData.entrance }
                }
            }
        }
    }

    Component.onCompleted: pageState.refreshLogCount()

    Component {
        id: newConnections
        NewConnectionsSection { view: pageState }
    }
    Component {
        id: menuBar
        SettingsSection {
            symbol: "menubar.rectangle"
            title: qsTr("Menu bar")
            sentence: qsTr("What Vigila shows at the top of your screen.")
            SettingsToggle {
                objectName: "ratesToggle"
                title: qsTr("Show download and upload speed next to the icon")
                checked: pageState.showRatesInMenuBar
                onToggled: on => pageState.setShowRatesInMenuBar(on)
            }
        }
    }
    Component {
        id: fonts
        FontsSection {}
    }
    Component {
        id: worldMap
        WorldMapSection {
            view: pageState
            onGeoUpdatesToggled: on => page.geoUpdatesToggled(on)
            onReverseLookupsToggled: on => page.reverseLookupsToggled(on)
        }
    }
    Component {
        id: connectionHistory
        ConnectionHistorySection { view: pageState }
    }
}
