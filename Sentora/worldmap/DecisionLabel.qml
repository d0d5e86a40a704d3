import QtQuick
import Sentora.Kit

// What a card's decision did: the rule added, in green or red, or, when it could not be stored,
// the failure in its place; never the success text for a rule that is not there.
Row {
    id: label

    property string decision: ""
    property bool failed: false
    property string allowedText
    property string blockedText
    property real pointSize: 12
    property int weight: 400
    // The text's room, when it must not grow beyond it.
    property real textWidth: -1

    readonly property color tone: failed ? Theme.textSecondary
                                  : decision === "allow" ? Qt.rgba(0.204, 0.827, 0.6, 1) : Qt.rgba(1, 0.302, 0.427, 1)

    spacing: 5
    opacity: visible ? 1 : 0
    Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }

    Symbol {
        anchors.verticalCenter: parent.verticalCenter
        symbol: label.failed ? "exclamationmark.triangle" : label.decision === "allow" ? "checkmark.circle.fill" : "hand.raised.fill"
        pointSize: label.pointSize
        color: label.failed ? Qt.rgba(0.984, 0.749, 0.141, 1) : label.tone
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        width: label.textWidth >= 0 ? Math.min(implicitWidth, label.textWidth) : implicitWidth
        text: label.failed ? qsTr("The rule couldn\u2019t be saved") : label.decision === "allow" ? label.allowedText : label.blockedText
        elide: Text.ElideRight
        color: label.tone
        font: AppFont.font(label.pointSize, label.weight)
    }
}
