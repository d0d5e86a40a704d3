import QtQuick
import QtQuick.Controls
import Sentora.Kit

// A guard of the toolbar: its status chip, which opens what the guard says about now.
Item {
    id: chip

    property string symbol
    property string title
    property color status: Theme.accentSoft
    property bool compact: false
    property string help
    property string details
    signal clicked()

    // Its width with the title shown, whether it shows or not: what the header measures.
    readonly property real fullWidth: 26 + 8 + titleMetrics.advanceWidth + 24

    implicitWidth: frame.implicitWidth
    implicitHeight: 32
    Accessible.role: Accessible.Button
    Accessible.name: title

    TextMetrics {
        id: titleMetrics
        font: AppFont.font(12, 500)
        text: chip.title
    }
    Rectangle {
        id: frame
        anchors.fill: parent
        implicitWidth: label.implicitWidth + 24
        radius: 10
        color: area.containsMouse ? Qt.rgba(1, 1, 1, 0.09) : Theme.faint
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.1)
        StatusChipLabel {
            id: label
            anchors.centerIn: parent
            symbol: chip.symbol
            title: chip.title
            status: chip.status
            compact: chip.compact
            font: AppFont.font(12, 500)
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: chip.details !== "" ? about.open() : chip.clicked()
    }
    ToolTip.visible: area.containsMouse && !about.visible
    ToolTip.text: chip.help

    Popup {
        id: about
        y: chip.height + 6
        width: 280
        padding: 14
        background: GlassSurface { radius: 12 }
        contentItem: Column {
            spacing: 6
            Text { text: chip.title; color: Theme.textPrimary; font: AppFont.font(13, 600) }
            Text {
                width: 252
                text: chip.details
                wrapMode: Text.Wrap
                color: Theme.textSecondary
                font: AppFont.font(12)
            }
        }
    }
}
