import QtQuick
import QtQuick.Controls
import Sentora.Hosts
import Sentora.Kit
import Sentora.Logos

// The card of a destination tapped on the globe: who talks to whom and where, why it was
// blocked, its details, and the one button that turns its verdict around for good.
Item {
    id: card

    // WorldMapState's card texts.
    property var host: ({})
    property LogoStore logos
    property string decision: ""
    property bool ruleFailed: false
    property bool showDetails: false
    signal decided(string action)
    signal closed()
    signal investigate()

    readonly property bool blocked: host.kind === "blocked"

    width: 300
    height: column.implicitHeight + 28

    // The card keeps its clicks: none reaches the globe beneath.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
    }
    GlassSurface {
        anchors.fill: parent
        radius: 16
    }
    Rectangle {
        anchors.fill: parent
        radius: 16
        color: "transparent"
        visible: card.blocked
        border.width: 1
        border.color: Qt.rgba(1, 0.302, 0.427, 0.6)
    }

    Column {
        id: column
        x: 14
        y: 14
        width: parent.width - 28
        spacing: 12

        Row {
            width: parent.width
            spacing: 10
            HostIcon { host: card.host; logos: card.logos; size: 32 }
            Column {
                width: parent.width - 32 - 22 - 20
                spacing: 2
                Text {
                    width: parent.width
                    text: card.host.app || ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Theme.textPrimary
                    font: AppFont.font(14, 500)
                }
                Text {
                    width: parent.width
                    text: card.host.destination || ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    color: Theme.textSecondary
                    font: AppFont.font(12)
                }
            }
            CloseDisc { onClicked: card.closed() }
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
            LocalTimeChip {
                anchors.verticalCenter: parent.verticalCenter
                visible: card.host.located === true
                text: card.host.localTime || ""
                night: card.host.night === true
            }
        }

        Text {
            width: parent.width
            visible: text !== ""
            text: card.host.partlyNote || ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Qt.rgba(0.984, 0.749, 0.141, 1)
            font: AppFont.font(12)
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
            DetailsToggle {
                title: qsTr("Details")
                open: card.showDetails
                onActivated: card.showDetails = !card.showDetails
            }
            HostDetails {
                visible: card.showDetails
                rows: card.host.details || []
                valueWidth: column.width - 90
            }
        }

        Item {
            width: parent.width
            height: actions.height
            Row {
                id: actions
                spacing: 8
                ActionButton {
                    primary: false
                    compact: true
                    text: qsTr("Investigate\u2026")
                    onClicked: card.investigate()
                }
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
                textWidth: parent.width - actions.width - 30
                visible: card.decision !== ""
                decision: card.decision
                failed: card.ruleFailed
                allowedText: qsTr("Allowed \u00B7 rule added")
                blockedText: qsTr("Blocked \u00B7 rule added")
                pointSize: 12
                weight: 600
            }
        }
    }
}
