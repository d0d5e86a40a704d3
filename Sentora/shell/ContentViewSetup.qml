import QtQuick
import Sentora.Setup
import Sentora.Shell

// The Setup page as the main window's content shows it, with its guide embedded. Made from this
// file when the page is first shown, so the window's start loads it only for a new user.
GuidedSetupView {
    // Set as the content makes the page.
    property ContentView content

    firewall: content.model.firewall
    rules: content.model.rules
    scheduler: content.model.scheduler
    embedded: true
    snapshot: content.snapshot
}
