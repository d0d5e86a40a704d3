import QtQuick
import Sentora.ControlCenter
import Sentora.Kit

// Live download and upload rates over the last 90 seconds of both.
GlassSurface {
    id: card

    property string bytesInText
    property string bytesOutText
    property var inSeries: []
    property var outSeries: []

    radius: 14
    implicitHeight: column.implicitHeight + 24
    Accessible.role: Accessible.StaticText
    Accessible.name: qsTr("Download %1, upload %2").arg(bytesInText).arg(bytesOutText)

    Column {
        id: column
        x: 12
        y: 12
        width: card.width - 24
        spacing: 8

        Item {
            width: parent.width
            height: rates.implicitHeight
            Row {
                id: rates
                spacing: 14
                Row {
                    spacing: 4
                    Symbol { anchors.verticalCenter: parent.verticalCenter; symbol: "arrow.down"; pointSize: 12; color: Theme.accentPale }
                    Text { text: card.bytesInText; color: Theme.accentPale; font: AppFont.font(12, 400, "", "number") }
                }
                Row {
                    spacing: 4
                    Symbol { anchors.verticalCenter: parent.verticalCenter; symbol: "arrow.up"; pointSize: 12; color: Theme.warning }
                    Text { text: card.bytesOutText; color: Theme.warning; font: AppFont.font(12, 400, "", "number") }
                }
            }
            Text {
                anchors.right: parent.right
                text: qsTr("Last 90 s")
                color: Theme.textTertiary
                font: AppFont.font(12)
            }
        }
        Item {
            width: parent.width
            height: 40
            Accessible.ignored: true
            Sparkline { anchors.fill: parent; values: card.inSeries; color: Theme.accentSoft; fill: true }
            Sparkline { anchors.fill: parent; values: card.outSeries; color: Theme.warning }
        }
    }
}
