import QtQuick
import Sentora.Kit
import Sentora.Setup

// A breadcrumb of places, each a capsule with its symbol, chevrons between them; the last one is
// where the user ends up and stands out. The row wraps when it does not fit.
FlowRow {
    id: crumbs

    // Each item: { title, symbol }.
    property var items: []

    spacing: 6

    Repeater {
        model: crumbs.items

        Row {
            id: step
            required property var modelData
            required property int index
            readonly property bool last: index === crumbs.items.length - 1

            spacing: 6

            Rectangle {
                objectName: step.last ? "lastCrumb" : "crumb"
                width: label.implicitWidth + 20
                height: label.implicitHeight + 10
                radius: height / 2
                color: step.last ? Qt.rgba(124 / 255, 58 / 255, 237 / 255, 0.28) : Qt.rgba(26 / 255, 22 / 255, 32 / 255, 1)
                border.width: 1
                border.color: step.last ? Qt.rgba(167 / 255, 139 / 255, 250 / 255, 0.5) : Qt.rgba(1, 1, 1, 0.10)

                Row {
                    id: label
                    anchors.centerIn: parent
                    spacing: 4
                    Symbol {
                        symbol: step.modelData.symbol
                        pointSize: 11
                        color: caption.color
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        id: caption
                        text: step.modelData.title
                        textFormat: Text.PlainText
                        color: step.last ? "white" : Qt.rgba(1, 1, 1, 0.65)
                        font: AppFont.font(12, step.last ? 600 : 400)
                    }
                }
            }
            Symbol {
                objectName: "crumbChevron"
                visible: !step.last
                symbol: "chevron.forward"
                pointSize: 10
                color: Qt.rgba(1, 1, 1, 0.55)
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
