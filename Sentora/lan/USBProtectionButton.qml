import QtQuick
import Sentora.Kit
import Sentora.Lan

// The chip that says whether programs launched from a removable drive are denied outright; it
// opens the sheet with the connections that were.
StatusChipButton {
    id: chip

    required property USBProtectionState protection

    symbol: "externaldrive"
    title: qsTr("USB")
    status: chip.protection.enabled ? Qt.rgba(0.204, 0.827, 0.6, 1) : Qt.rgba(1, 1, 1, 0.55)
    help: chip.protection.hoverHelp
    onClicked: sheet.open()

    function openSheet() { sheet.open() }

    USBProtectionDetailView {
        id: sheet
        protection: chip.protection
    }
}
