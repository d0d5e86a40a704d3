import QtQuick
import QtQuick.Controls
import Sentora.Activity
import Sentora.Kit

// One app with known flaws: its name and version, how many flaws and how many attackers use,
// and on request its first flaws with links to their public records.
Column {
    id: app

    // {appKey, app, title, counts, exploited, flaws: [{id, url, exploited, summary, score}]}.
    property var row: ({})
    property bool expanded: false

    spacing: 6
    topPadding: 4
    bottomPadding: 4

    Item {
        width: app.width
        height: Math.max(icon.height, texts.implicitHeight)
        AppIconTile {
            id: icon
            anchors.verticalCenter: parent.verticalCenter
            name: app.row.app || ""
            size: 28
        }
        Column {
            id: texts
            anchors.left: icon.right
            anchors.leftMargin: 12
            anchors.right: trailing.left
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Text {
                width: parent.width
                text: app.row.title || ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Theme.textPrimary
                font: AppFont.font(14, 500)
            }
            Text {
                width: parent.width
                text: app.row.counts || ""
                wrapMode: Text.Wrap
                color: app.row.exploited ? "#FBBF24" : Theme.textSecondary
                font: AppFont.font(12, 400)
            }
        }
        Row {
            id: trailing
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 12
            VerdictCapsule {
                visible: app.row.exploited === true
                anchors.verticalCenter: parent.verticalCenter
                kind: "flagged"
            }
            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                Accessible.role: Accessible.Button
                Accessible.name: app.expanded ? qsTr("Hide details") : qsTr("Show details")
                Text {
                    text: qsTr("Details")
                    color: Theme.textTertiary
                    font: AppFont.font(12, 400)
                }
                Symbol {
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: "chevron.right"
                    pointSize: 9
                    color: Theme.textTertiary
                    rotation: app.expanded ? 90 : 0
                    Behavior on rotation { NumberAnimation { duration: 180; easing.type: Easing.OutCubic } }
                }
                TapHandler { onTapped: app.expanded = !app.expanded }
            }
        }
    }
    Column {
        visible: app.expanded
        x: 40
        width: app.width - 40
        spacing: 4
        Repeater {
            model: app.expanded ? (app.row.flaws || []) : []
            delegate: Row {
                id: flaw
                required property var modelData
                width: parent.width
                spacing: 8
                // Outside text: shown plain, the link opened by a tap.
                Text {
                    text: flaw.modelData.id
                    textFormat: Text.PlainText
                    color: "#C4B5FD"
                    font.family: "monospace"
                    font.pixelSize: 12
                    font.underline: flaw.modelData.url !== ""
                    TapHandler {
                        enabled: flaw.modelData.url !== ""
                        onTapped: Qt.openUrlExternally(flaw.modelData.url)
                    }
                }
                Rectangle {
                    visible: flaw.modelData.exploited === true
                    width: exploitedLabel.implicitWidth + 10
                    height: exploitedLabel.implicitHeight + 2
                    radius: height / 2
                    color: Qt.rgba(1, 0.3, 0.43, 0.15)
                    Text {
                        id: exploitedLabel
                        anchors.centerIn: parent
                        text: qsTr("exploited")
                        color: "#FF4D6D"
                        font: AppFont.font(10, 700)
                    }
                }
                TextEdit {
                    width: parent.width - x - score.implicitWidth - 8
                    readOnly: true
                    selectByMouse: true
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.Wrap
                    text: flaw.modelData.summary
                    color: Theme.textSecondary
                    font: AppFont.font(12, 400)
                    height: Math.min(implicitHeight, 2 * font.pixelSize * 1.4)
                    clip: true
                }
                Text {
                    id: score
                    text: flaw.modelData.score
                    color: Theme.textTertiary
                    font: AppFont.font(12, 400)
                }
            }
        }
        Text {
            width: parent.width
            text: qsTr("Source: NIST NVD; \u201Cexploited\u201D means listed by CISA as Known Exploited Vulnerabilities. OWASP A06.")
            wrapMode: Text.Wrap
            color: Theme.textTertiary
            font: AppFont.font(11, 400)
        }
    }
}
