import QtQuick
import Sentora.Kit

// A key combination as a small rounded chip ("Ctrl+1").
Rectangle {
    id: chip

    property string text

    implicitWidth: label.implicitWidth + 14
    implicitHeight: label.implicitHeight + 6
    radius: 6
    color: Qt.rgba(1, 1, 1, 0.08)
    Accessible.role: Accessible.StaticText
    Accessible.name: qsTr("Shortcut %1").arg(chip.text)

    Text {
        id: label
        anchors.centerIn: parent
        text: chip.text
        textFormat: Text.PlainText
        color: Theme.textSecondary
        font: AppFont.font(11, 600, "monospaced")
        Accessible.ignored: true
    }
}
