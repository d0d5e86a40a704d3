import QtQuick
import Sentora.Kit

// A statistic on a glass card: a caption with an optional symbol, the number (already formatted,
// shown as given) and a trend line of recent values under it. Read out as the caption, a colon
// and the number. A container that changes `value` as part of an animation sets `rolls`.
GlassSurface {
    id: tile

    property string value
    property string label
    // Recent values, oldest first.
    property var series: []
    property color tint: Theme.accent
    property string symbol
    property bool rolls: false

    radius: 20
    implicitWidth: column.implicitWidth + 32
    implicitHeight: column.implicitHeight + 32
    Accessible.role: Accessible.StaticText
    Accessible.name: qsTr("%1: %2").arg(label).arg(value)

    Column {
        id: column
        x: 16
        y: 16
        width: tile.width - 32
        spacing: 6

        Row {
            spacing: 6
            Symbol {
                visible: tile.symbol !== ""
                anchors.verticalCenter: parent.verticalCenter
                symbol: tile.symbol
                pointSize: 12
                color: tile.tint
                Accessible.ignored: true
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: tile.label
                color: Theme.textSecondary
                font: AppFont.font(12)
                Accessible.ignored: true
            }
        }
        RollingNumber {
            text: tile.value
            rolls: tile.rolls
            color: Theme.textPrimary
            font: AppFont.font(28, 600, "", "number")
        }
        TrendLine {
            width: parent.width
            height: 28
            values: tile.series
            tint: tile.tint
            Accessible.ignored: true
        }
    }
}
