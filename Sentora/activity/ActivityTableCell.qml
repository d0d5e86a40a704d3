import QtQuick
import QtQuick.Controls
import Sentora.Activity
import Sentora.Connections
import Sentora.Kit

// One cell of the Activity table, drawn after its column. Only the column's own parts are made:
// rows scroll by reusing their cells, and parts kept hidden would still follow every row a cell
// is handed and move with every frame.
Item {
    id: cell

    property string column
    property var row: ({})
    property ConnectionStore connections
    property int beat: 0
    // The parts that can be wider than a narrowed column are cut at its edge; texts elide instead,
    // and a cell that needs no cut leaves the table's texts free to be drawn together.
    clip: column === "app" || column === "country" || column === "verdict" || column === "heartbeat"

    // The loader takes the part's size and centres it in the row.
    Loader {
        anchors.verticalCenter: parent.verticalCenter
        sourceComponent: {
            switch (cell.column) {
            case "app": return appName;
            case "destination": return destination;
            case "country": return place;
            case "verdict": return verdict;
            case "heartbeat": return heartbeat;
            case "": return null;
            default: return plainText;
            }
        }
    }

    // The common text cell, for the plain columns.
    Component {
        id: plainText
        Text {
            x: 8
            width: cell.width - 16
            text: {
                switch (cell.column) {
                case "time": return cell.row.tableTime || "";
                case "dns": return cell.row.dns || "";
                case "ip": return cell.row.ip || "";
                case "port": return cell.row.port || "";
                case "category": return cell.row.category || "";
                case "in": return cell.row.bytesIn || "";
                case "out": return cell.row.bytesOut || "";
                case "open": return cell.row.open || "";
                case "blockedBy": return cell.row.blockedBy || "";
                default: return "";
                }
            }
            textFormat: Text.PlainText
            elide: cell.column === "blockedBy" ? Text.ElideRight : Text.ElideMiddle
            color: Qt.rgba(1, 1, 1, 0.65)
            font: AppFont.font(12, 400)
        }
    }
    Component {
        id: appName
        Row {
            id: appStack
            x: 8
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
    }
    Component {
        id: destination
        Text {
            x: 8
            width: cell.width - 16
            text: cell.row.destination || ""
            textFormat: Text.PlainText
            elide: Text.ElideMiddle
            color: "white"
            font: AppFont.font(14, 400)
        }
    }
    Component {
        id: place
        Row {
            id: placeRow
            x: 8
            width: cell.width - 16
            spacing: 6
            FlagView { id: flag; anchors.verticalCenter: parent.verticalCenter; country: cell.row.country || ""; flagHeight: 12 }
            Text {
                width: Math.max(0, placeRow.width - (flag.width > 0 ? flag.width + placeRow.spacing : 0))
                elide: Text.ElideRight
                text: cell.row.countryName || ""
                textFormat: Text.PlainText
                color: (cell.row.country || "") !== "" ? Qt.rgba(1, 1, 1, 0.65) : Qt.rgba(1, 1, 1, 0.55)
                font: AppFont.font(14, 400)
            }
        }
    }
    Component {
        id: verdict
        VerdictCapsule {
            x: 8
            kind: cell.row.verdict || "asked"
        }
    }
    Component {
        id: heartbeat
        HeartbeatStrip {
            x: 8
            width: 84
            height: 18
            connections: cell.connections
            appKey: cell.row.appKey || ""
            remote: cell.row.remote || ""
            tint: cell.row.verdict === "blocked" ? Theme.danger : "#a78bfa"
            beat: cell.beat
        }
    }
}
