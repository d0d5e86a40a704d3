import QtQuick
import Sentora.Kit

// A small capsule naming the verdict a connection received: "allowed", "blocked", "asked" or
// "flagged" as `kind`, each in its colour on a faint capsule of the same colour.
Item {
    id: capsule

    property string kind: "allowed"

    readonly property color colour: Verdicts.colour(kind)

    implicitWidth: label.implicitWidth + 16
    implicitHeight: label.implicitHeight + 6
    Accessible.role: Accessible.StaticText
    Accessible.name: label.text

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Qt.rgba(capsule.colour.r, capsule.colour.g, capsule.colour.b, 0.14)
    }
    // The border lies inside the capsule's edge.
    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: "transparent"
        border.width: 0.75
        border.color: Qt.rgba(capsule.colour.r, capsule.colour.g, capsule.colour.b, 0.35)
    }
    Text {
        id: label
        anchors.centerIn: parent
        text: Verdicts.text(capsule.kind)
        color: capsule.colour
        font: AppFont.font(11, 600)
    }
}
