import QtQuick
import Sentora.Gallery
import Sentora.Kit

// The gallery's status pieces: sidebar rows, statistic tiles and trend lines, status chips and
// verdict capsules.
Column {
    spacing: 24

    GallerySection {
        width: parent.width
        title: "Sidebar rows: plain with a badge, under the pointer, selected, selected under the pointer, badges \"999\", \"!\" and empty"
        Column {
            width: 240
            spacing: 4
            SidebarItem { width: parent.width; title: "Home"; symbol: "house.fill"; badge: "3" }
            SidebarItem { width: parent.width; title: "Activity"; symbol: "waveform.path.ecg"; highlighted: true }
            SidebarItem { width: parent.width; title: "Protection"; symbol: "shield.lefthalf.filled"; selected: true }
            SidebarItem { width: parent.width; title: "Rules"; symbol: "list.bullet"; selected: true; highlighted: true }
        }
        Column {
            width: 240
            spacing: 4
            SidebarItem { width: parent.width; title: "Suggestions"; symbol: "lightbulb"; badge: "999" }
            SidebarItem { width: parent.width; title: "Threats"; symbol: "exclamationmark.shield"; badge: "!" }
            SidebarItem { width: parent.width; title: "World map"; symbol: "globe.europe.africa"; badge: "" }
        }
    }

    GallerySection {
        width: parent.width
        title: "Statistic tiles and trend lines: a series, [0, 5, 10], [0, 0], [0.2, 0.5], negative values, one value"
        StatTile { width: 240; value: "1,284"; label: "Connections"; symbol: "network"; series: [3, 8, 5, 12, 9, 14, 11]; tint: Theme.accentSoft }
        StatTile { width: 240; value: "42"; label: "Blocked"; symbol: "hand.raised.fill"; series: [0, 5, 10]; tint: Theme.danger }
        StatTile { width: 240; value: "0"; label: "Asked"; series: [0, 0]; tint: Theme.warning }
        StatTile { width: 240; value: "7"; label: "Small"; series: [0.2, 0.5]; tint: Theme.success }
        StatTile { width: 240; value: "-3"; label: "Below"; series: [-5, 10, 2]; tint: Theme.accent }
        StatTile { width: 240; value: "1"; label: "One value"; series: [4]; tint: Theme.accent }
    }

    GallerySection {
        width: parent.width
        title: "Status chips, full and compact; verdict capsules"
        StatusChipLabel { symbol: "checkmark.shield.fill"; title: "Protected"; status: Theme.success }
        StatusChipLabel { symbol: "exclamationmark.triangle.fill"; title: "Needs attention"; status: Theme.warning }
        StatusChipLabel { symbol: "wifi.slash"; title: "Offline"; status: Theme.danger; compact: true }
        VerdictCapsule { kind: "allowed" }
        VerdictCapsule { kind: "blocked" }
        VerdictCapsule { kind: "asked" }
        VerdictCapsule { kind: "flagged" }
    }
}
