import QtQuick
import Sentora.Kit
import Sentora.Logos

// A destination's picture in a circle ringed in the colour of its kind of traffic, filling the
// frame its caller gives: the site's logo, else the company's initials on its colour, else the
// app's icon; with a company, the app's icon sits on the lower corner.
Item {
    id: badge

    // HostTexts' picture parts: brand, domain, initials, brandColor, appPath, kindColor.
    property var host: ({})
    property LogoStore logos

    readonly property bool branded: (host.brand || "") !== ""

    Accessible.ignored: true

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        visible: badge.branded
        color: logo.available ? "white" : (badge.host.brandColor || "transparent")
    }
    LogoImage {
        id: logo
        anchors.fill: parent
        round: true
        padding: 3
        store: badge.logos
        domain: badge.branded ? (badge.host.domain || "") : ""
        visible: badge.branded && available
    }
    Text {
        anchors.centerIn: parent
        visible: badge.branded && !logo.available
        text: badge.host.initials || ""
        textFormat: Text.PlainText
        color: "white"
        font: AppFont.font(9, 800, "rounded")
    }
    LogoImage {
        anchors.fill: parent
        store: badge.logos
        appPath: badge.host.appPath || ""
        visible: !badge.branded
    }
    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: "transparent"
        border.width: 1
        border.color: badge.host.kindColor || "transparent"
    }
    LogoImage {
        visible: badge.branded
        width: 13
        height: 13
        x: badge.width - width + 3
        y: badge.height - height + 3
        store: badge.logos
        appPath: badge.host.appPath || ""
    }
}
