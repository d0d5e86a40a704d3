import QtQuick
import QtQuick.Controls
import Sentora.Activity
import Sentora.Connections
import Sentora.Kit

// A flagged destination: the Activity page's card with its warning reason, a "Why?" button that
// opens the destination's story under the card, and "Investigate".
Column {
    id: threat

    // The card's row, as the state makes it (with hasReport, pillText, pillTint).
    property var row: ({})
    property ConnectionStore connections
    // The story's steps, asked for when it opens.
    property var steps: []
    property bool why: false
    signal investigate()
    signal whyOpened()
    signal menuRequested()

    spacing: 0

    ActivityCard {
        width: threat.width
        row: threat.row
        connections: threat.connections
        onMenuRequested: threat.menuRequested()
        accessory: Component {
            Row {
                leftPadding: 4
                spacing: 4
                ActionButton {
                    visible: threat.row.hasReport === true
                    anchors.verticalCenter: parent.verticalCenter
                    primary: false
                    compact: true
                    text: qsTr("Why?")
                    symbol: threat.why ? "chevron.up" : "clock.arrow.circlepath"
                    ToolTip.visible: hovered
                    ToolTip.text: qsTr("See this threat's story, step by step")
                    onClicked: {
                        threat.why = !threat.why
                        if (threat.why)
                            threat.whyOpened()
                    }
                }
                ActionButton {
                    anchors.verticalCenter: parent.verticalCenter
                    compact: true
                    text: qsTr("Investigate")
                    onClicked: threat.investigate()
                }
            }
        }
    }
    Item {
        visible: threat.why && threat.row.hasReport === true
        width: threat.width
        height: visible ? story.implicitHeight + 24 + 6 : 0
        opacity: visible ? 1 : 0
        Behavior on opacity {
            enabled: !KitEnvironment.snapshotMode && !KitEnvironment.reduceMotion
            NumberAnimation { duration: 220; easing.type: Easing.OutCubic }
        }
        Rectangle {
            y: 6
            width: parent.width
            height: parent.height - 6
            radius: 14
            color: Qt.rgba(1, 1, 1, 0.025)
        }
        ThreatTimelineView {
            id: story
            x: 16 + 44
            y: 6 + 12
            width: parent.width - x - 16
            steps: threat.steps
        }
    }
}
