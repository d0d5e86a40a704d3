import QtQuick
import QtQuick.Controls
import Sentora.Assistant
import Sentora.Autopilot
import Sentora.Connections
import Sentora.Hosts
import Sentora.Intel
import Sentora.Kit
import Sentora.Logos
import Sentora.Navigation
import Sentora.Rules
import Sentora.Scheduling
import Sentora.Threats

// The sheet about one app and destination: who connected where, the risk and the signs behind it,
// the assistant's summary, what Vigila saw, the decision and the technical details. It opens for
// the destination the navigation names and closes by clearing it.
Popup {
    id: sheet

    required property IntelService intel
    required property ConnectionStore connections
    required property RuleStore rules
    required property AIEngine ai
    required property Autopilot autopilot
    required property Scheduler scheduler
    required property Navigation navigation
    required property LogoStore logos

    readonly property InvestigationSheetState investigation: sheetState

    // For a still picture: the details open, and the sheet scrolled to its end.
    function showDetailsAtEnd() {
        sheetState.showDetails = true
        sheet.atEnd = true
    }
    // Held while the sheet's layout settles.
    property bool atEnd: false
    Binding {
        target: scroller
        property: "contentY"
        when: sheet.atEnd
        value: Math.max(0, scroller.contentHeight - scroller.height)
    }
    InvestigationSheetState {
        id: sheetState
        intel: sheet.intel
        connections: sheet.connections
        rules: sheet.rules
        ai: sheet.ai
        autopilot: sheet.autopilot
        scheduler: sheet.scheduler
        navigation: sheet.navigation
    }

    visible: sheetState.open
    modal: true
    padding: 0
    width: Math.min(760, parent ? parent.width - 32 : 760)
    height: Math.min(780, parent ? parent.height - 32 : 780)
    anchors.centerIn: parent
    closePolicy: Popup.CloseOnEscape
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.45) }
    onClosed: sheetState.close()
    background: Item {
        clip: true
        Rectangle { anchors.fill: parent; radius: 16; color: Theme.sheetBackground }
        ModePanelBackground {}
    }

    contentItem: Flickable {
        id: scroller
        clip: true
        contentWidth: width
        contentHeight: sections.implicitHeight + 48
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }

        Column {
            id: sections
            x: 24
            y: 24
            width: scroller.width - 48
            spacing: 16

            // Header.
            Item {
                width: parent.width
                height: Math.max(badge.height, headerTexts.implicitHeight)
                HostBadge {
                    id: badge
                    width: 44
                    height: 44
                    host: sheetState.picture
                    logos: sheet.logos
                }
                Column {
                    id: headerTexts
                    anchors.left: badge.right
                    anchors.leftMargin: 12
                    anchors.right: trailing.left
                    anchors.rightMargin: 12
                    spacing: 4
                    TextEdit {
                        width: parent.width
                        readOnly: true
                        selectByMouse: true
                        textFormat: TextEdit.PlainText
                        wrapMode: TextEdit.Wrap
                        text: sheetState.title
                        color: Theme.textPrimary
                        font: AppFont.font(22, 600)
                    }
                    Row {
                        spacing: 6
                        LocationLabel {
                            city: sheetState.city
                            country: sheetState.country
                            unknown: qsTr("Location unknown")
                            font: AppFont.font(12, 400)
                            color: Theme.textSecondary
                        }
                        Text {
                            visible: sheetState.company !== ""
                            text: "\u00B7 " + sheetState.company
                            textFormat: Text.PlainText
                            color: Theme.textSecondary
                            font: AppFont.font(12, 400)
                        }
                    }
                }
                Row {
                    id: trailing
                    anchors.right: parent.right
                    spacing: 12
                    RiskPill {
                        anchors.verticalCenter: parent.verticalCenter
                        text: sheetState.pillText
                        tint: sheetState.pillTint
                    }
                    Symbol {
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: "xmark.circle.fill"
                        pointSize: 20
                        color: Theme.textTertiary
                        Accessible.role: Accessible.Button
                        Accessible.name: qsTr("Close")
                        TapHandler { onTapped: sheetState.close() }
                    }
                }
            }

            // The risk and the signs behind it.
            GlassCard {
                width: parent.width
                icon: sheetState.riskSymbol
                palette: IconPalettes.named(sheetState.riskPalette)
                title: sheetState.riskTitle
                subtitle: sheetState.riskSubtitle
                padding: 24
                Column {
                    width: parent.width
                    spacing: 8
                    Rectangle {
                        width: parent.width
                        height: 6
                        radius: 3
                        color: Qt.rgba(1, 1, 1, 0.08)
                        Accessible.role: Accessible.ProgressBar
                        Accessible.name: qsTr("Risk score %1 out of 100").arg(sheetState.score)
                        Rectangle {
                            width: parent.width * Math.max(0, Math.min(100, sheetState.score)) / 100
                            height: parent.height
                            radius: 3
                            color: sheetState.barTint
                        }
                    }
                    Text {
                        topPadding: 2
                        text: qsTr("Why")
                        color: Theme.textSecondary
                        font: AppFont.font(12, 600)
                        Accessible.role: Accessible.Heading
                    }
                    Text {
                        visible: sheetState.factors.length === 0
                        text: qsTr("No warning signs.")
                        color: Theme.textSecondary
                        font: AppFont.font(14, 400)
                    }
                    Repeater {
                        model: sheetState.factors
                        delegate: Row {
                            required property var modelData
                            spacing: 8
                            Symbol {
                                symbol: parent.modelData.raises ? "arrow.up.circle.fill" : "arrow.down.circle.fill"
                                color: parent.modelData.raises ? "#FBBF24" : "#34D399"
                                Accessible.name: parent.modelData.raises ? qsTr("Raises the risk") : qsTr("Lowers the risk")
                            }
                            Text {
                                width: sections.width - 48 - 24
                                text: parent.modelData.text
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                color: Theme.textPrimary
                                font: AppFont.font(14, 400)
                            }
                        }
                    }
                }
            }

            EvidenceSummaryCard {
                visible: sheetState.summaryShown
                width: parent.width
                sheet: sheetState
            }

            GlassCard {
                width: parent.width
                icon: "clock"
                palette: IconPalettes.lavender
                title: qsTr("What Vigila saw")
                padding: 24
                DetailGrid {
                    width: parent.width
                    columnSpacing: 16
                    rows: sheetState.observations
                }
            }

            GlassCard {
                width: parent.width
                icon: "hand.raised"
                palette: IconPalettes.grape
                title: qsTr("What do you want to do?")
                subtitle: sheetState.decisionSubtitle
                padding: 24
                Column {
                    width: parent.width
                    spacing: 8
                    Row {
                        visible: sheetState.decided
                        spacing: 8
                        opacity: visible ? 1 : 0
                        Behavior on opacity { NumberAnimation { duration: 200 } }
                        Symbol {
                            anchors.verticalCenter: parent.verticalCenter
                            symbol: sheetState.doneAllowed ? "checkmark.circle.fill" : "hand.raised.fill"
                            color: sheetState.doneAllowed ? "#34D399" : "#FF4D6D"
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: sheetState.doneText
                            color: Theme.textPrimary
                            font: AppFont.font(14, 500)
                        }
                    }
                    Item {
                        visible: !sheetState.decided
                        width: parent.width
                        height: blockEverywhere.implicitHeight
                        Row {
                            spacing: 8
                            ActionButton {
                                id: blockEverywhere
                                primary: sheetState.blockIsPrimary
                                text: qsTr("Block for every app")
                                onClicked: sheetState.decide("blockEverywhere")
                            }
                            ActionButton {
                                primary: false
                                text: sheetState.blockForAppTitle
                                onClicked: sheetState.decide("blockForApp")
                            }
                        }
                        ActionButton {
                            anchors.right: parent.right
                            primary: !sheetState.blockIsPrimary
                            text: qsTr("It's fine")
                            onClicked: sheetState.decide("trust")
                        }
                    }
                    Text {
                        visible: sheetState.decisionError !== ""
                        width: parent.width
                        text: sheetState.decisionError
                        wrapMode: Text.Wrap
                        color: "#FF4D6D"
                        font: AppFont.font(13, 500)
                    }
                }
            }

            Row {
                spacing: 6
                Accessible.role: Accessible.Button
                Accessible.name: sheetState.showDetails ? qsTr("Hide technical details") : qsTr("Show technical details")
                Text {
                    text: qsTr("Details")
                    color: Theme.textSecondary
                    font: AppFont.font(14, 500)
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("IP, network, fingerprints, threat lists")
                    color: Theme.textTertiary
                    font: AppFont.font(12, 400)
                }
                Symbol {
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: "chevron.right"
                    pointSize: 10
                    color: Theme.textSecondary
                    rotation: sheetState.showDetails ? 90 : 0
                    Behavior on rotation { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
                }
                TapHandler { onTapped: sheetState.showDetails = !sheetState.showDetails }
            }

            InvestigationDetailsView {
                visible: sheetState.showDetails
                width: parent.width
                sheet: sheetState
            }
        }
    }
}
