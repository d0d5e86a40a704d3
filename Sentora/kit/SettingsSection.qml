import QtQuick
import Sentora.Kit

// A section of the Settings window: a glass card that opens with a glass icon, a title and one
// sentence that wraps as far as it needs, then the section's rows, indented so that they line up
// with the title rather than the icon. It spans the width it is given; each row takes the rows'
// width (`parent.width`).
GlassSurface {
    id: section

    property string symbol
    property string title
    property string sentence
    default property alias rows: rowColumn.data

    // The rows start under the title: the icon's 36 points and the 12 between it and the title.
    readonly property real indent: 48

    radius: 20
    implicitWidth: 540
    implicitHeight: column.implicitHeight + 40

    Column {
        id: column
        x: 20
        y: 20
        width: section.width - 40
        spacing: 16

        Row {
            width: parent.width
            spacing: 12

            GlassIcon {
                anchors.verticalCenter: parent.verticalCenter
                symbol: section.symbol
                size: 36
                tint: Theme.accentSoft
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 36 - 12
                spacing: 2
                Text {
                    width: parent.width
                    text: section.title
                    wrapMode: Text.Wrap
                    color: Theme.textPrimary
                    font: AppFont.font(17, 600)
                    Accessible.role: Accessible.Heading
                }
                Text {
                    visible: section.sentence !== ""
                    width: parent.width
                    text: section.sentence
                    wrapMode: Text.Wrap
                    color: Theme.textSecondary
                    font: AppFont.font(12)
                }
            }
        }
        Column {
            id: rowColumn
            x: section.indent
            width: parent.width - section.indent
            spacing: 12
        }
    }
}
