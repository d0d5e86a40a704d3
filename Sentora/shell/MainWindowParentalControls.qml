import QtQuick
import Sentora.Parental
import Sentora.Shell

// Parental Controls as the main window shows it, given the services it uses. The window makes it from this
// file when it first shows the page, so its start loads no page it does not show.
ParentalControlsView {
    // Set as the window makes the page.
    property MainWindow mainWindow

    shields: mainWindow.model.shields
    pages: mainWindow.model.blockedPages
    rules: mainWindow.model.rules
    firewall: mainWindow.model.firewall
    scheduler: mainWindow.model.scheduler
    navigation: mainWindow.model.navigation
    snapshot: mainWindow.snapshot
}
