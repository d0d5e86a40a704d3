import QtQuick
import Sentora.Kit
import Sentora.Threats

// The technical details of the sheet's destination: network, connection, protocol inspection,
// framework references, the threat lists checked and links to look it up elsewhere.
Column {
    id: details

    required property InvestigationSheetState sheet

    spacing: 16

    Row {
        width: details.width
        spacing: 12
        GlassCard {
            width: (details.width - 12) / 2
            palette: IconPalettes.iris
            title: qsTr("Network")
            DetailGrid { width: parent.width; labelWidth: 110; rows: details.sheet.networkRows }
        }
        GlassCard {
            width: (details.width - 12) / 2
            palette: IconPalettes.iris
            title: qsTr("Connection")
            DetailGrid { width: parent.width; labelWidth: 90; rows: details.sheet.connectionRows }
        }
    }
    GlassCard {
        visible: details.sheet.inspectionRows.length > 0
        width: details.width
        palette: IconPalettes.iris
        title: qsTr("Protocol inspection")
        subtitle: qsTr("From the unencrypted parts of the connection only; Vigila never decrypts HTTPS.")
        DetailGrid { width: parent.width; rows: details.sheet.inspectionRows }
    }
    GlassCard {
        visible: details.sheet.frameworkLinks.length > 0
        width: details.width
        palette: IconPalettes.iris
        title: qsTr("Framework references")
        subtitle: qsTr("Where each warning sign maps in MITRE ATT&CK, OWASP and similar frameworks.")
        FlowLinks { width: parent.width; links: details.sheet.frameworkLinks }
    }
    GlassCard {
        width: details.width
        palette: IconPalettes.iris
        title: qsTr("Threat lists checked")
        Column {
            width: parent.width
            spacing: 6
            Repeater {
                model: details.sheet.feedRows
                delegate: Item {
                    id: feed
                    required property var modelData
                    width: parent.width
                    height: feedLabel.implicitHeight
                    Row {
                        spacing: 8
                        Symbol {
                            anchors.verticalCenter: parent.verticalCenter
                            symbol: feed.modelData.listed ? "exclamationmark.triangle.fill" : "checkmark.circle"
                            color: feed.modelData.listed ? "#FBBF24" : "#34D399"
                            Accessible.ignored: true
                        }
                        Text {
                            id: feedLabel
                            text: feed.modelData.label
                            textFormat: Text.PlainText
                            color: feed.modelData.url !== "" ? "#C4B5FD" : Theme.textPrimary
                            font: AppFont.font(14, 400)
                            TapHandler {
                                enabled: feed.modelData.url !== ""
                                onTapped: Qt.openUrlExternally(feed.modelData.url)
                            }
                        }
                    }
                    Text {
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        text: feed.modelData.listed ? qsTr("listed") : qsTr("not listed")
                        color: feed.modelData.listed ? "#FBBF24" : Theme.textTertiary
                        font: AppFont.font(12, 400)
                    }
                }
            }
            Text {
                visible: !details.sheet.threatDataOn
                width: parent.width
                text: qsTr("Threat data is off, so these lists weren't checked.")
                wrapMode: Text.Wrap
                color: "#FBBF24"
                font: AppFont.font(12, 400)
            }
        }
    }
    GlassCard {
        width: details.width
        palette: IconPalettes.iris
        title: qsTr("Look it up yourself (OSINT)")
        subtitle: qsTr("These open in your browser. Vigila doesn't send anything to them.")
        FlowLinks { width: parent.width; links: details.sheet.lookUpLinks }
    }
}
