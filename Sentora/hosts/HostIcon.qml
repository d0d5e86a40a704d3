import QtQuick
import Sentora.Kit
import Sentora.Logos

// A destination's picture in a rounded tile: the site's logo, else the company's initials on
// its colour, else the app's icon; with a company, the app's icon sits on the lower corner.
Item {
    id: icon

    // HostTexts' picture parts: brand, domain, initials, brandColor, appPath.
    property var host: ({})
    property LogoStore logos
    property real size: 32

    readonly property bool branded: (host.brand || "") !== ""

    width: size
    height: size
    Accessible.ignored: true

    Rectangle {
        id: tile
        anchors.fill: parent
        radius: 0.26 * icon.size
        clip: true
        color: logo.available ? "white" : (icon.branded ? icon.host.brandColor : "transparent")

        LogoImage {
            id: logo
            anchors.fill: parent
            anchors.margins: 0.14 * icon.size
            store: icon.logos
            domain: icon.branded ? (icon.host.domain || "") : ""
            visible: icon.branded && available
        }
        Text {
            anchors.centerIn: parent
            visible: icon.branded && !logo.available
            text: icon.host.initials || ""
            textFormat: Text.PlainText
            color: "white"
            font: AppFont.font(0.36 * icon.size, 800, "rounded")
        }
        LogoImage {
            anchors.fill: parent
            store: icon.logos
            appPath: icon.host.appPath || ""
            visible: !icon.branded
        }
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: "transparent"
            border.width: 0.75
            border.color: Qt.rgba(1, 1, 1, 0.1)
        }
    }
    LogoImage {
        visible: icon.branded
        width: 0.5 * icon.size
        height: width
        x: icon.size - width + 0.12 * icon.size
        y: icon.size - height + 0.12 * icon.size
        store: icon.logos
        appPath: icon.host.appPath || ""
    }
}
