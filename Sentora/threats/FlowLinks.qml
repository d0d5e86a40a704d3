import QtQuick
import Sentora.Kit

// Links as chips in a grid whose columns follow the width (at least 150 points each, and wide
// enough for the longest name while the width allows); each opens its address in the browser.
Flow {
    id: links

    // {name, url} per chip, in order.
    property var links: []
    // A chip's name, its arrow and its padding.
    readonly property real widestChip: links.links.reduce((widest, link) => Math.max(widest, metrics.advanceWidth(link.name)), 0)
                                       + 20 + 6 + 18
    readonly property int columns: Math.max(1, Math.floor((width + 8) / (Math.max(150, widestChip) + 8)))
    readonly property real cellWidth: (width - 8 * (columns - 1)) / columns

    spacing: 8

    FontMetrics {
        id: metrics
        font: AppFont.font(12, 400)
    }

    Repeater {
        model: links.links
        delegate: Item {
            id: chip
            required property var modelData
            width: links.cellWidth
            height: label.implicitHeight + 12
            Accessible.role: Accessible.Link
            Accessible.name: modelData.name
            Rectangle {
                anchors.fill: parent
                radius: height / 2
                color: "#1A1620"
                border.width: 1
                border.color: Theme.hairline
            }
            Row {
                x: 10
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                Text {
                    id: label
                    width: Math.min(implicitWidth, chip.width - 20 - 18)
                    text: chip.modelData.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Theme.textPrimary
                    font: AppFont.font(12, 400)
                }
                Symbol {
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: "arrow.up.right.square"
                    pointSize: 11
                    color: Theme.textPrimary
                }
            }
            TapHandler { onTapped: Qt.openUrlExternally(chip.modelData.url) }
        }
    }
}
