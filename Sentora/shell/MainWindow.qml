import QtQuick
import QtQuick.Controls
import Sentora.Activity
import Sentora.HelpCenter
import Sentora.Home
import Sentora.Kit
import Sentora.Parental
import Sentora.Protection
import Sentora.RulesEditor
import Sentora.Shell
import Sentora.Suggestions
import Sentora.Threats
import Sentora.WorldMap

// The main window: the application's pages. It starts the model when it first comes on screen.
ApplicationWindow {
    id: window

    required property AppModel model
    required property AppCommands commands
    property bool snapshot: false
    property int startPage: 0

    title: "Sentora"
    minimumWidth: 960
    minimumHeight: 640
    // Its usual size, but no larger than the screen's free area (a laptop's 768 lines less its
    // panels): the sidebar's foot, with the kill switch, stays on screen.
    width: Math.min(1100, Screen.desktopAvailableWidth)
    height: Math.min(860, Screen.desktopAvailableHeight)
    color: "#141019"
    // The standard controls inside (context menus, lists of choices, tooltips) draw in the kit's
    // dark colours, as the menu bar does; the desktop's light ones would stand out of the window.
    palette: menuColours

    // A still picture's variant of the window itself: "modePicker" shows the sidebar's answer-mode
    // picker open.
    function showVariant(variant) {
        if (variant === "modePicker") content.openModePicker()
        // The hover card of Activity's row.
        if (variant === "hoverCard") content.openHelpCard(2, "page.activity")
        if (variant === "goMenu") window.menuBar.menuAt(1).popup(window.menuBar.itemAt(1), 0, window.menuBar.height)
        if (variant === "helpMenu") {
            helpMenu.popup(window.menuBar.itemAt(2), 0, window.menuBar.height)
            helpMenu.currentIndex = 2
            helpMenu.itemAt(2).triggered()
        }
    }

    // The controls' own light colours would stand as a pale strip above the dark window.
    menuBar: MenuBar {
        palette: menuColours

        Menu {
            id: appMenu
            objectName: "appMenu"
            title: qsTr("Sentora")
            palette: menuColours
            // Updates wait while it is open, as they do for the tray's menu.
            onOpened: window.commands.windowMenuOpened(appMenu)
            onClosed: window.commands.windowMenuClosed(appMenu)
            MenuItem {
                text: qsTr("About Sentora")
                onTriggered: window.commands.about()
            }
            MenuItem {
                text: qsTr("Check for Updates…")
                enabled: window.commands ? window.commands.checkForUpdatesEnabled : false
                onTriggered: window.commands.checkForUpdates()
            }
            // Without a tray item nothing else opens the control centre.
            MenuItem {
                objectName: "controlCenterItem"
                visible: window.commands ? !window.commands.trayShown : false
                height: visible ? implicitHeight : 0
                text: qsTr("Control Center")
                onTriggered: window.commands.openControlCenter()
            }
            MenuSeparator {}
            MenuItem {
                objectName: "quitItem"
                text: qsTr("Quit Sentora")
                onTriggered: window.commands.quit()
            }
        }
        // Every page in sidebar order, Ctrl and its position.
        Menu {
            id: goMenu
            objectName: "goMenu"
            title: qsTr("Go")
            width: 240
            palette: menuColours
            onOpened: window.commands.windowMenuOpened(goMenu)
            onClosed: window.commands.windowMenuClosed(goMenu)
            Instantiator {
                model: helpMenus.pages
                delegate: MenuItem {
                    required property var modelData
                    text: content.mainState.title(modelData.page) + "\t" + modelData.shortcut
                    onTriggered: window.commands.goTo(modelData.page)
                }
                onObjectAdded: (index, object) => goMenu.insertItem(index, object)
                onObjectRemoved: (index, object) => goMenu.removeItem(object)
            }
        }
        Menu {
            id: helpMenu
            objectName: "helpMenu"
            title: qsTr("Help")
            width: 240
            palette: menuColours
            onOpened: window.commands.windowMenuOpened(helpMenu)
            onClosed: window.commands.windowMenuClosed(helpMenu)
            MenuItem {
                objectName: "helpItem"
                text: qsTr("Vigila Help") + "\tF1"
                onTriggered: window.commands.openWindow("help")
            }
            MenuSeparator {}
            Menu {
                id: showMeWhereMenu
                objectName: "showMeWhereMenu"
                title: qsTr("Show Me Where")
                width: 300
                palette: menuColours
                Instantiator {
                    model: helpMenus.showMeWhere
                    delegate: MenuItem {
                        required property var modelData
                        // A menu reads "&" as the mark of its key: "&&" shows one.
                        text: modelData.title.replace(/&/g, "&&")
                        onTriggered: window.commands.showMeWhere(modelData.id)
                    }
                    onObjectAdded: (index, object) => showMeWhereMenu.insertItem(index, object)
                    onObjectRemoved: (index, object) => showMeWhereMenu.removeItem(object)
                }
            }
            MenuSeparator {}
            MenuItem {
                objectName: "docsItem"
                text: qsTr("Vigila Docs Online")
                onTriggered: window.commands.openDocs()
            }
        }
    }

    HelpMenuItems {
        id: helpMenus
    }
    Shortcut {
        sequences: ["F1", "Ctrl+?"]
        onActivated: window.commands.openWindow("help")
    }
    Repeater {
        model: helpMenus.pages
        Item {
            required property var modelData
            Shortcut {
                sequence: modelData.shortcut
                onActivated: window.commands.goTo(modelData.page)
            }
        }
    }
    // The control the help points at glows in every view of this engine.
    Binding {
        target: HelpAnchors
        property: "highlight"
        value: window.model ? window.model.navigation.helpHighlight : ""
    }

    Palette {
        id: menuColours
        window: Theme.windowFill
        windowText: Theme.textPrimary
        button: Theme.windowFill
        buttonText: Theme.textPrimary
        base: Theme.sheetBackground
        text: Theme.textPrimary
        light: Theme.surfaceRaised
        // The scroll bars' handles (pressed: `dark`), and the menus' separators and borders.
        mid: Theme.textTertiary
        dark: Theme.strokeStrong
        highlight: Theme.accent
        highlightedText: Theme.textPrimary
        toolTipBase: Theme.surfaceRaised
        toolTipText: Theme.textPrimary
        placeholderText: Theme.textTertiary
    }

    WindowVisibilityReader {
        id: visibility
    }

    ContentView {
        id: content
        anchors.fill: parent
        model: window.model
        snapshot: window.snapshot
        startPage: window.startPage
        // A still picture is drawn whether or not its window is exposed.
        windowVisible: window.snapshot || visibility.windowVisible
        onWelcomeRequested: window.commands.openWindow("welcome")
        pageViews: ({0: homePage, 1: worldMapPage, 2: activityPage, 3: threatsPage, 4: suggestionsPage, 5: rulesPage, 6: protectionPage, 7: parentalPage})
    }

    Component {
        id: homePage
        HomePage {
            firewall: window.model.firewall
            connections: window.model.connections
            rules: window.model.rules
            intel: window.model.intel
            profiles: window.model.profiles
            updater: window.model.updater
            scheduler: window.model.scheduler
            navigation: window.model.navigation
            commandCenter: window.model.commandCenter
            ai: window.model.ai
            logos: window.model.logos
            snapshot: window.snapshot
            onOpenRequested: page => content.mainState.openFromHome(page)
            onSettingsRequested: window.commands.openWindow("settings")
        }
    }

    Component {
        id: worldMapPage
        WorldMapPage {
            connections: window.model.connections
            rules: window.model.rules
            logos: window.model.logos
            scheduler: window.model.scheduler
            navigation: window.model.navigation
            lanScan: window.model.lanScan
            profiles: window.model.profiles
            capture: window.model.capture
            clipboard: window.model.clipboard
            intel: window.model.intel
            bluetooth: window.model.bluetooth
            hasCityDatabase: window.model.cityDatabaseType !== ""
            snapshot: window.snapshot
            onShowLogosRequested: window.model.setDownloadLogos(true)
        }
    }

    Component {
        id: activityPage
        ActivityPage {
            connections: window.model.connections
            rules: window.model.rules
            shields: window.model.shields
            navigation: window.model.navigation
            snapshot: window.snapshot
            onWelcomeRequested: window.commands.openWindow("welcome")
            onSettingsRequested: window.commands.openWindow("settings")
        }
    }

    Component {
        id: suggestionsPage
        SuggestionsPage {
            connections: window.model.connections
            rules: window.model.rules
            intel: window.model.intel
            autopilot: window.model.autopilot
            agentWatch: window.model.agentWatch
            scheduler: window.model.scheduler
            logos: window.model.logos
            navigation: window.model.navigation
            snapshot: window.snapshot
        }
    }

    Component {
        id: rulesPage
        RulesPage {
            rules: window.model.rules
            connections: window.model.connections
            scheduler: window.model.scheduler
            ruleFiles: window.model.ruleFiles
            logos: window.model.logos
            snapshot: window.snapshot
        }
    }

    Component {
        id: parentalPage
        ParentalControlsView {
            shields: window.model.shields
            pages: window.model.blockedPages
            rules: window.model.rules
            firewall: window.model.firewall
            scheduler: window.model.scheduler
            navigation: window.model.navigation
            snapshot: window.snapshot
        }
    }

    Component {
        id: protectionPage
        FirewallView {
            firewall: window.model.firewall
            rules: window.model.rules
            intel: window.model.intel
            scheduler: window.model.scheduler
            navigation: window.model.navigation
            activity: window.model.activity
            snapshot: window.snapshot
        }
    }

    Component {
        id: threatsPage
        ThreatsPage {
            intel: window.model.intel
            connections: window.model.connections
            rules: window.model.rules
            scheduler: window.model.scheduler
            navigation: window.model.navigation
            snapshot: window.snapshot
            onSheetDetailsWanted: investigationSheet.showDetailsAtEnd()
        }
    }

    // The investigation sheet of whichever page asks for one, made while a destination is
    // investigated: a window that shows none carries none.
    Loader {
        id: investigationSheet
        anchors.fill: parent
        active: window.model.navigation.investigating

        function showDetailsAtEnd() {
            if (item)
                item.showDetailsAtEnd()
        }

        sourceComponent: Item {
            function showDetailsAtEnd() { sheet.showDetailsAtEnd() }

            InvestigationSheet {
                id: sheet
                intel: window.model.intel
                connections: window.model.connections
                rules: window.model.rules
                ai: window.model.ai
                autopilot: window.model.autopilot
                scheduler: window.model.scheduler
                navigation: window.model.navigation
                logos: window.model.logos
            }
        }
    }
}
