import QtQuick
import Sentora.Activity
import Sentora.Shell

// Activity as the main window shows it, given the services it uses. The window makes it from this
// file when it first shows the page, so its start loads no page it does not show.
ActivityPage {
    // Set as the window makes the page.
    property MainWindow mainWindow

    connections: mainWindow.model.connections
    rules: mainWindow.model.rules
    shields: mainWindow.model.shields
    navigation: mainWindow.model.navigation
    snapshot: mainWindow.snapshot
    onWelcomeRequested: mainWindow.commands.openWindow("welcome")
    onSettingsRequested: mainWindow.commands.openWindow("settings")
}
