import QtQuick
import Sentora.Kit
import Sentora.Places
import Sentora.Rules

// The Trusted Wi-Fi chip: green while the joined network matches what was remembered, amber for
// a new access point, red for a weaker or doubled one, grey while the check cannot run. It opens
// the sheet that explains the state and offers what fits it.
StatusChipButton {
    id: chip

    required property ProfileManager profiles
    required property RuleStore rules

    symbol: "wifi"
    title: qsTr("Trusted Wi-Fi")
    status: trust.chipColor
    help: trust.help
    onClicked: sheet.open()

    function openSheet() { sheet.open() }

    TrustedWifiState {
        id: trust
        profiles: chip.profiles
        rules: chip.rules
    }
    TrustedWifiDetailView {
        id: sheet
        trust: trust
    }
}
