import QtQuick
import QtQuick.Controls
import Sentora.Activity
import Sentora.Connections
import Sentora.Kit

// One cell of the Activity table, drawn after its column.
Item {
    id: cell

    property string column
    property var row: ({})
    property ConnectionStore connections
    property int beat: 0
    clip: true

    // The common text cell's text, for the plain columns.
    readonly property string plain: ({
        "time": row.tableTime, "dns": row.dns, "ip": row.ip, "port": row.port,
        "category": row.category, "in": row.bytesIn, "out": row.bytesOut, "open": row.open
    })[column] || ""

    Text {
        visible: cell.plain !== ""
        anchors.verticalCenter: parent.verticalCenter
        x: 8
        width: parent.width - 16
        text: cell.plain
        textFormat: Text.PlainText
        elide: Text.ElideMiddle
        color: Qt.rgba(1, 1, 1, 0.65)
        font: AppFont.font(12, 400)
    }
    Row {
        id: appStack
        visible: cell.column === "app"
        x: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        AppIconTile { id: appIcon; size: 20; name: cell.row.app || "" }
        Text {
            // A long name ends in an ellipsis inside the column, the warning still beside it.
            width: Math.max(0, Math.min(implicitWidth, cell.width - 16 - appIcon.width - appStack.spacing
                                        - (appWarning.visible ? appWarning.width + appStack.spacing : 0)))
            anchors.verticalCenter: parent.verticalCenter
            text: cell.row.app || ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: "white"
            font: AppFont.font(14, 500)
        }
        Symbol {
            id: appWarning
            visible: cell.row.signatureInvalid === true
            anchors.verticalCenter: parent.verticalCenter
            symbol: "exclamationmark.triangle.fill"
            pointSize: 11
            color: Theme.warning
        }
    }
    Text {
        visible: cell.column === "destination"
        anchors.verticalCenter: parent.verticalCenter
        x: 8
        width: parent.width - 16
        text: cell.row.destination || ""
        textFormat: Text.PlainText
        elide: Text.ElideMiddle
        color: "white"
        font: AppFont.font(14, 400)
    }
    Row {
        id: place
        visible: cell.column === "country"
        x: 8
        width: cell.width - 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6
        FlagView { id: flag; anchors.verticalCenter: parent.verticalCenter; country: cell.row.country || ""; flagHeight: 12 }
        Text {
            width: Math.max(0, place.width - (flag.width > 0 ? flag.width + place.spacing : 0))
            elide: Text.ElideRight
            text: cell.row.countryName || ""
            textFormat: Text.PlainText
            color: (cell.row.country || "") !== "" ? Qt.rgba(1, 1, 1, 0.65) : Qt.rgba(1, 1, 1, 0.55)
            font: AppFont.font(14, 400)
        }
    }
    VerdictCapsule {
        visible: cell.column === "verdict"
        x: 8
        anchors.verticalCenter: parent.verticalCenter
        kind: cell.row.verdict || "asked"
    }
    Loader {
        active: cell.column === "heartbeat"
        x: 8
        anchors.verticalCenter: parent.verticalCenter
        sourceComponent: HeartbeatStrip {
            width: 84
            height: 18
            connections: cell.connections
            appKey: cell.row.appKey || ""
            remote: cell.row.remote || ""
            tint: cell.row.verdict === "blocked" ? Theme.danger : "#a78bfa"
            beat: cell.beat
        }
    }
    Text {
        visible: cell.column === "blockedBy"
        anchors.verticalCenter: parent.verticalCenter
        x: 8
        width: parent.width - 16
        text: cell.row.blockedBy || ""
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: Qt.rgba(1, 1, 1, 0.65)
        font: AppFont.font(12, 400)
    }
}
