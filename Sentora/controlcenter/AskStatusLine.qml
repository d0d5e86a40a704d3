import QtQuick
import Sentora.ControlCenter
import Sentora.Kit

// The Ask bar's line on the assistant's model: ready, downloading, unavailable, to be set up
// below, or an offer to add it.
Item {
    id: line

    required property AskBoxState ask

    implicitHeight: Math.max(row.implicitHeight, progress.visible ? progress.implicitHeight : 0)

    Row {
        id: row
        visible: line.ask.status !== AskBoxState.Downloading
        width: parent.width
        spacing: 8
        Symbol {
            id: cpu
            visible: line.ask.status === AskBoxState.Ready
            anchors.verticalCenter: parent.verticalCenter
            symbol: "cpu"
            pointSize: 12
            color: Qt.rgba(52 / 255, 211 / 255, 153 / 255, 0.9)
        }
        Text {
            id: label
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, row.width - (cpu.visible ? cpu.width + 8 : 0)
                            - (addChip.visible ? addChip.width + 8 : 0))
            text: line.ask.statusText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: AppFont.font(12)
            color: line.ask.status === AskBoxState.Ready ? Qt.rgba(52 / 255, 211 / 255, 153 / 255, 0.9)
                 : line.ask.status === AskBoxState.Failed ? Theme.warning : Theme.textTertiary
        }
        Chip {
            id: addChip
            visible: line.ask.status === AskBoxState.AddAI
            anchors.verticalCenter: parent.verticalCenter
            symbol: "cpu"
            title: line.ask.addAITitle
            // What adding an on-device model would mean is open: the chip only names it.
        }
    }
    Column {
        id: progress
        visible: line.ask.status === AskBoxState.Downloading
        width: Math.min(parent.width, 260)
        spacing: 4
        Rectangle {
            width: parent.width
            height: 6
            radius: 3
            color: Qt.rgba(1, 1, 1, 0.12)
            Rectangle {
                width: parent.width * Math.max(0, Math.min(1, line.ask.statusProgress))
                height: parent.height
                radius: parent.radius
                color: Theme.accentBright
            }
        }
        Text {
            text: line.ask.statusText
            font: AppFont.font(12)
            color: Theme.textTertiary
        }
    }
}
