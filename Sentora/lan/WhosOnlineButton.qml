import QtQuick
import Sentora.Kit
import Sentora.Lan
import Sentora.Rules

// The chip that counts the devices online now; it opens the list of every device seen.
StatusChipButton {
    id: chip

    required property LANScanWatch lanScan

    symbol: "network"
    title: qsTr("%1 online").arg(chip.lanScan.onlineCount)
    status: Theme.success
    help: qsTr("Devices seen on your local network")
    onClicked: sheet.open()

    function openSheet() { sheet.open() }
    // Still pictures: the sheet with the kind picker of the device in `row` open.
    function openKindPicker(row) {
        sheet.open()
        Qt.callLater(() => sheet.openKindPicker(row))
    }

    WhosOnlineDetailView {
        id: sheet
        lanScan: chip.lanScan
    }
}
