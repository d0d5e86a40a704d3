import QtQuick
import Sentora.Home
import Sentora.Shell

// Home as the main window shows it, given the services it uses. The window makes it from this
// file when it first shows the page, so its start loads no page it does not show.
HomePage {
    // Set as the window makes the page.
    property MainWindow mainWindow

    firewall: mainWindow.model.firewall
    connections: mainWindow.model.connections
    rules: mainWindow.model.rules
    intel: mainWindow.model.intel
    profiles: mainWindow.model.profiles
    updater: mainWindow.model.updater
    scheduler: mainWindow.model.scheduler
    navigation: mainWindow.model.navigation
    commandCenter: mainWindow.model.commandCenter
    ai: mainWindow.model.ai
    logos: mainWindow.model.logos
    mascotHolder: mainWindow.mascotHolder
    snapshot: mainWindow.snapshot
    onOpenRequested: page => mainWindow.openFromHome(page)
    onSettingsRequested: mainWindow.commands.openWindow("settings")
}
