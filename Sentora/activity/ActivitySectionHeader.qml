import QtQuick
import Sentora.Activity
import Sentora.Kit

// A time section's title and how many rows it holds.
Item {
    property string title
    property int count: -1

    implicitHeight: 12 + label.implicitHeight + 2
    Accessible.role: Accessible.Heading

    Row {
        id: label
        x: 4
        y: 12
        spacing: 6
        Text {
            text: parent.parent.title
            textFormat: Text.PlainText
            color: Qt.rgba(1, 1, 1, 0.65)
            font: AppFont.font(12, 600)
        }
        Text {
            visible: parent.parent.count >= 0
            text: Number(parent.parent.count).toLocaleString(Qt.locale(), "f", 0)
            color: Qt.rgba(1, 1, 1, 0.55)
            font: AppFont.font(12, 400)
        }
    }
}
