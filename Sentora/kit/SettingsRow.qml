import QtQuick
import Sentora.Kit

// A labelled row of a settings section: the title (wrapping when long) and, under it when given,
// a detail in the smaller tertiary style with digits in even cells; the control (the row's
// children) at the trailing end, at least 12 points away. Details are shown as they are given.
Item {
    id: row

    property string title
    property string detail
    default property alias control: holder.data

    width: parent ? parent.width : implicitWidth
    implicitWidth: texts.implicitWidth + 12 + holder.width
    implicitHeight: Math.max(texts.implicitHeight, holder.height)

    Column {
        id: texts
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(0, row.width - holder.width - 12)
        spacing: 1
        Text {
            width: parent.width
            text: row.title
            wrapMode: Text.Wrap
            color: Theme.textPrimary
            font: AppFont.font(14)
        }
        TabularText {
            objectName: "detail"
            visible: row.detail !== ""
            text: row.detail
            color: Theme.textTertiary
            font: AppFont.font(12)
        }
    }
    Item {
        id: holder
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: childrenRect.width
        height: childrenRect.height
    }
}
