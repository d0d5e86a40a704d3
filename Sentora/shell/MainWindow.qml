import QtQuick
import QtQuick.Controls
import Sentora.HelpCenter
import Sentora.Kit
import Sentora.Mascot
import Sentora.Shell

// The main window: the application's pages. It starts the model when it first comes on screen.
ApplicationWindow {
    id: window

    required property AppModel model
    required property AppCommands commands
    property bool snapshot: false
    property int startPage: 0
    // Home's 3D mascot view, kept as long as the window: pages come and go while it draws.
    readonly property alias mascotHolder: mascotViewHolder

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

    // What the pages ask of the window round them.
    function openFromHome(page) { content.mainState.openFromHome(page) }
    function showInvestigationDetails() { investigationSheet.showDetailsAtEnd() }
    // The address of a page's file beside this one.
    function pageFile(file) { return Qt.resolvedUrl(file).toString() }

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
            MenuEntries {
                placedIn: goMenu
                madeWhenShown: goMenu
                model: helpMenus.pages
                delegate: MenuItem {
                    required property var modelData
                    text: content.mainState.title(modelData.page) + "\t" + modelData.shortcut
                    onTriggered: window.commands.goTo(modelData.page)
                }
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
                MenuEntries {
                    placedIn: showMeWhereMenu
                    madeWhenShown: helpMenu
                    model: helpMenus.showMeWhere
                    delegate: MenuItem {
                        required property var modelData
                        // A menu reads "&" as the mark of its key: "&&" shows one.
                        text: modelData.title.replace(/&/g, "&&")
                        onTriggered: window.commands.showMeWhere(modelData.id)
                    }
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

    MascotViewHolder {
        id: mascotViewHolder
        scheduler: window.model.scheduler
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
        // Each page's view is made from its file when the page is shown: the window's start
        // loads only the page it shows.
        pageViews: ({0: window.pageFile("MainWindowHome.qml"), 1: window.pageFile("MainWindowWorldMap.qml"),
                     2: window.pageFile("MainWindowActivity.qml"), 3: window.pageFile("MainWindowThreats.qml"),
                     4: window.pageFile("MainWindowSuggestions.qml"), 5: window.pageFile("MainWindowRules.qml"),
                     6: window.pageFile("MainWindowProtection.qml"), 7: window.pageFile("MainWindowParentalControls.qml")})
        pageProperties: ({mainWindow: window})
    }

    // The investigation sheet of whichever page asks for one, made from its file while a
    // destination is investigated: a window that shows none carries none, nor loads its views.
    Loader {
        id: investigationSheet
        anchors.fill: parent

        readonly property bool wanted: window.model.navigation.investigating

        function showDetailsAtEnd() {
            if (item)
                item.showDetailsAtEnd()
        }
        function follow() {
            if (wanted)
                setSource(window.pageFile("MainWindowInvestigation.qml"), {model: window.model})
            else
                source = ""
        }

        onWantedChanged: follow()
        Component.onCompleted: follow()
    }
}
