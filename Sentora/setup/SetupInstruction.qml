import QtQuick
import Sentora.Kit
import Sentora.Setup

// One numbered instruction line: the number in a violet circle, then the text (our own words;
// <b> marks what to click).
Row {
    id: line

    property int n: 1
    property string text

    spacing: 10

    Rectangle {
        width: 20
        height: 20
        radius: 10
        color: Qt.rgba(124 / 255, 58 / 255, 237 / 255, 1)
        Text {
            anchors.centerIn: parent
            text: String(line.n)
            color: "white"
            font: AppFont.font(11, 700)
        }
    }
    Text {
        width: line.width - 30
        anchors.verticalCenter: parent.verticalCenter
        text: line.text
        textFormat: Text.StyledText
        wrapMode: Text.Wrap
        color: Qt.rgba(1, 1, 1, 0.9)
        font: AppFont.font(14)
    }
}
