import QtQuick
import Sentora.Suggestions
import Sentora.Shell

// Suggestions as the main window shows it, given the services it uses. The window makes it from this
// file when it first shows the page, so its start loads no page it does not show.
SuggestionsPage {
    // Set as the window makes the page.
    property MainWindow mainWindow

    connections: mainWindow.model.connections
    rules: mainWindow.model.rules
    intel: mainWindow.model.intel
    autopilot: mainWindow.model.autopilot
    agentWatch: mainWindow.model.agentWatch
    scheduler: mainWindow.model.scheduler
    logos: mainWindow.model.logos
    navigation: mainWindow.model.navigation
    snapshot: mainWindow.snapshot
}
