import QtQuick
import QtQuick.Controls
import Sentora.Activity
import Sentora.Kit

// The sheet about one destination, opened from a card's or a row's menu.
Popup {
    id: sheet

    property var summary: ({})

    visible: summary && summary.ip !== undefined
    modal: true
    padding: 24
    width: 420
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    background: GlassSurface { radius: 16 }

    contentItem: Column {
        spacing: 10
        Text {
            text: qsTr("Investigate")
            color: "white"
            font: AppFont.font(18, 600)
        }
        Text {
            width: parent.width
            text: (sheet.summary.app || "") + " \u2192 " + (sheet.summary.destination || "")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Qt.rgba(1, 1, 1, 0.8)
            font: AppFont.font(14, 500)
        }
        Row {
            spacing: 8
            FlagView { country: sheet.summary.country || ""; flagHeight: 12; anchors.verticalCenter: parent.verticalCenter }
            Text {
                text: sheet.summary.ip || ""
                textFormat: Text.PlainText
                color: Qt.rgba(1, 1, 1, 0.65)
                font: AppFont.font(13, 400)
            }
            VerdictCapsule { kind: sheet.summary.verdict || "asked" }
        }
        ActionButton {
            primary: false
            compact: true
            text: qsTr("Done")
            onClicked: sheet.close()
        }
    }
}
