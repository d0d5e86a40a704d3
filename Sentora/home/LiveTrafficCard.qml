import QtQuick
import QtQuick.Shapes
import Sentora.Home
import Sentora.Kit

// The transfer speed now, in and out, over a chart of the last two minutes: bytes in as a filled
// area, bytes out as a line, round figures on the trailing side.
Column {
    id: card

    required property HomeState state

    spacing: 10

    CardTitle {
        text: qsTr("Live traffic")
        symbol: "waveform.path.ecg"
    }
    Row {
        spacing: 18
        Row {
            spacing: 4
            Symbol {
                anchors.verticalCenter: parent.verticalCenter
                symbol: "arrow.down"
                pointSize: 12
                color: Theme.accentPale
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: card.state.inText
                font: AppFont.textStyle("callout")
                color: Theme.accentPale
            }
        }
        Row {
            spacing: 4
            Symbol {
                anchors.verticalCenter: parent.verticalCenter
                symbol: "arrow.up"
                pointSize: 12
                color: Theme.warning
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: card.state.outText
                font: AppFont.textStyle("callout")
                color: Theme.warning
            }
        }
    }
    Item {
        id: chart
        width: parent.width
        height: 150

        // The axis labels take the trailing side; the plot fills the rest.
        readonly property real axisWidth: 64
        Item {
            id: plot
            width: chart.width - chart.axisWidth
            height: chart.height
            Component.onCompleted: {
                card.state.chartWidth = Qt.binding(() => plot.width)
                card.state.chartHeight = Qt.binding(() => plot.height)
            }

            Repeater {
                model: card.state.axisMarks
                delegate: Rectangle {
                    required property var modelData
                    width: plot.width
                    height: 1
                    y: Math.min(plot.height - 1, modelData.y)
                    color: Theme.hairline
                }
            }
            Shape {
                anchors.fill: parent
                ShapePath {
                    strokeWidth: -1
                    fillGradient: LinearGradient {
                        x1: 0; y1: 0
                        x2: 0; y2: plot.height
                        GradientStop { position: 0; color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.6) }
                        GradientStop { position: 1; color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0) }
                    }
                    PathSvg { path: card.state.inArea }
                }
                ShapePath {
                    strokeColor: Theme.warning
                    strokeWidth: 1.6
                    fillColor: "transparent"
                    capStyle: ShapePath.RoundCap
                    joinStyle: ShapePath.RoundJoin
                    PathSvg { path: card.state.outLine }
                }
            }
        }
        Repeater {
            model: card.state.axisMarks
            delegate: Text {
                required property var modelData
                x: plot.width + 6
                y: Math.max(0, Math.min(chart.height - height, modelData.y - height / 2))
                text: modelData.label
                font: AppFont.textStyle("caption2")
                color: Theme.textTertiary
            }
        }
    }
}
