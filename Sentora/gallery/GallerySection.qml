import QtQuick
import Sentora.Gallery
import Sentora.Kit

// A titled group of the gallery: its items flow left to right under the title.
Column {
    property alias title: heading.text
    default property alias content: body.data

    spacing: 10

    Text {
        id: heading
        color: Theme.textSecondary
        font: AppFont.font(12, 600)
    }
    Flow {
        id: body
        width: parent.width
        spacing: 16
    }
}
