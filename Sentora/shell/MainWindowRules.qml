import QtQuick
import Sentora.RulesEditor
import Sentora.Shell

// Rules as the main window shows it, given the services it uses. The window makes it from this
// file when it first shows the page, so its start loads no page it does not show.
RulesPage {
    // Set as the window makes the page.
    property MainWindow mainWindow

    rules: mainWindow.model.rules
    connections: mainWindow.model.connections
    scheduler: mainWindow.model.scheduler
    ruleFiles: mainWindow.model.ruleFiles
    logos: mainWindow.model.logos
    snapshot: mainWindow.snapshot
}
