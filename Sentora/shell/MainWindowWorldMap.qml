import QtQuick
import Sentora.WorldMap
import Sentora.Shell

// The World map as the main window shows it, given the services it uses. The window makes it from this
// file when it first shows the page, so its start loads no page it does not show.
WorldMapPage {
    // Set as the window makes the page.
    property MainWindow mainWindow

    connections: mainWindow.model.connections
    rules: mainWindow.model.rules
    logos: mainWindow.model.logos
    scheduler: mainWindow.model.scheduler
    navigation: mainWindow.model.navigation
    lanScan: mainWindow.model.lanScan
    profiles: mainWindow.model.profiles
    capture: mainWindow.model.capture
    clipboard: mainWindow.model.clipboard
    intel: mainWindow.model.intel
    bluetooth: mainWindow.model.bluetooth
    hasCityDatabase: mainWindow.model.cityDatabaseType !== ""
    snapshot: mainWindow.snapshot
    onShowLogosRequested: mainWindow.model.setDownloadLogos(true)
}
