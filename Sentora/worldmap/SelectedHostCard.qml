import QtQuick
import Sentora.Hosts
import Sentora.Kit
import Sentora.Logos

// The picked destination in the side panel: its app, place and reason, its details with two
// lasting rules, and the button that allows or blocks it for this app.
Rectangle {
    id: card

    // The side panel's card texts.
    property var host: ({})
    property LogoStore logos
    property string decision: ""
    property string failure: ""
    property bool showDetails: false
    signal decided(string action)
    signal alwaysAllow()
    signal blockEverywhere()
    signal closed()
    signal investigate()

    readonly property bool blocked: host.blocked === true

    implicitHeight: column.implicitHeight + 24
    radius: 12
    color: Theme.faint
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.1)

    Column {
        id: column
        x: 12
        y: 12
        width: parent.width - 24
        spacing: 10

        Row {
            width: parent.width
            spacing: 10
            HostIcon { host: card.host; logos: card.logos; size: 32; anchors.verticalCenter: parent.verticalCenter }
            Column {
                width: parent.width - 32 - 22 - 20
                anchors.verticalCenter: parent.verticalCenter
                spacing: 1
                Text {
                    width: parent.width
                    text: card.host.app || ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Theme.textPrimary
                    font: AppFont.font(14, 500)
                }
                TextEdit {
                    width: parent.width
                    text: card.host.destination || ""
                    textFormat: TextEdit.PlainText
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.Wrap
                    color: Theme.textSecondary
                    font: AppFont.font(12)
                }
            }
            CloseDisc { anchors.verticalCenter: parent.verticalCenter; onClicked: card.closed() }
        }

        Row {
            spacing: 8
            VerdictCapsule { kind: card.blocked ? "blocked" : "allowed"; anchors.verticalCenter: parent.verticalCenter }
            LocationLabel {
                anchors.verticalCenter: parent.verticalCenter
                city: card.host.city || ""
                country: card.host.country || ""
                unknown: qsTr("Unknown place")
                font: AppFont.font(12)
                color: Theme.textSecondary
            }
        }

        Text {
            width: parent.width
            visible: text !== ""
            text: card.host.reason || ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            color: Theme.textSecondary
            font: AppFont.font(12)
        }

        Column {
            width: parent.width
            spacing: 8
            DetailsToggle {
                title: qsTr("Details")
                open: card.showDetails
                onActivated: card.showDetails = !card.showDetails
            }
            HostDetails {
                visible: card.showDetails
                columnSpacing: 8
                rows: card.host.details || []
                valueWidth: column.width - 90
            }
            Row {
                visible: card.showDetails
                spacing: 6
                ActionButton {
                    primary: false
                    compact: true
                    visible: card.host.canAlwaysAllow === true
                    text: qsTr("Always allow")
                    onClicked: card.alwaysAllow()
                }
                ConfirmButton {
                    compact: true
                    text: qsTr("Block this app everywhere")
                    question: qsTr("Block %1 everywhere?").arg(card.host.app || "")
                    message: qsTr("It won't reach any destination until you remove the rule.")
                    confirm: qsTr("Block")
                    onConfirmed: card.blockEverywhere()
                }
            }
        }

        Text {
            width: parent.width
            visible: card.failure !== ""
            text: card.failure
            wrapMode: Text.Wrap
            color: Qt.rgba(0.984, 0.749, 0.141, 1)
            font: AppFont.font(12)
        }

        Item {
            width: parent.width
            height: investigate.height
            ActionButton {
                id: investigate
                primary: false
                compact: true
                text: qsTr("Investigate\u2026")
                onClicked: card.investigate()
            }
            ActionButton {
                anchors.right: parent.right
                visible: card.decision === ""
                compact: true
                text: card.blocked ? qsTr("Allow") : qsTr("Block")
                onClicked: card.decided(card.blocked ? "allow" : "deny")
            }
            DecisionLabel {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                visible: card.decision !== ""
                decision: card.decision
                textWidth: parent.width - investigate.width - 30
                allowedText: qsTr("Allowed for new connections")
                blockedText: qsTr("Blocked for new connections")
            }
        }
    }
}
