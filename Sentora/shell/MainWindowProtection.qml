import QtQuick
import Sentora.Protection
import Sentora.Shell

// Protection as the main window shows it, given the services it uses. The window makes it from this
// file when it first shows the page, so its start loads no page it does not show.
FirewallView {
    // Set as the window makes the page.
    property MainWindow mainWindow

    firewall: mainWindow.model.firewall
    rules: mainWindow.model.rules
    intel: mainWindow.model.intel
    scheduler: mainWindow.model.scheduler
    navigation: mainWindow.model.navigation
    activity: mainWindow.model.activity
    snapshot: mainWindow.snapshot
}
