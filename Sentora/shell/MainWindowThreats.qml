import QtQuick
import Sentora.Threats
import Sentora.Shell

// Threats as the main window shows it, given the services it uses. The window makes it from this
// file when it first shows the page, so its start loads no page it does not show.
ThreatsPage {
    // Set as the window makes the page.
    property MainWindow mainWindow

    intel: mainWindow.model.intel
    connections: mainWindow.model.connections
    rules: mainWindow.model.rules
    scheduler: mainWindow.model.scheduler
    navigation: mainWindow.model.navigation
    snapshot: mainWindow.snapshot
    onSheetDetailsWanted: mainWindow.showInvestigationDetails()
}
