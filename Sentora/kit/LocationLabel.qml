import QtQuick
import Sentora.Kit

// Where a destination is: its flag, then "City, Country" from what is known, or `unknown`. The
// text is shown as it comes, in the surrounding font and colour (`font`, `color`).
Row {
    id: label

    property string city
    property string country
    property string unknown
    property font font: AppFont.font(13)
    property color color: Theme.textPrimary

    spacing: 6

    FlagView {
        anchors.verticalCenter: parent.verticalCenter
        country: label.country
        flagHeight: 12
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: Flags.locationText(label.city, label.country, label.unknown)
        textFormat: Text.PlainText
        font: label.font
        color: label.color
    }
}
