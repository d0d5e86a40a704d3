import QtQuick
import QtQuick.Controls
import Sentora.Kit
import Sentora.Logos
import Sentora.RulesEditor

// One cell of the expert table, drawn after its column. Each cell makes only the items its
// column shows: a table of many rows and fourteen columns stays light to build.
Loader {
    id: cell

    property string column
    property var line: ({})
    property LogoStore logos
    property RulesPageState pageState
    clip: true

    // The plain text columns: their text and its strength.
    readonly property bool isText: ["remote", "dns", "port", "lifetime", "profile", "group", "hits", "lastUsed",
                                    "note"].indexOf(column) >= 0
    readonly property string plainText: isText ? (line[column] || "") : ""
    readonly property real plainOpacity: column === "remote" ? 1.0
                                       : column === "note" || (column === "dns" && line.dnsMissing)
                                         || (column === "lastUsed" && line.neverUsed) ? 0.55 : 0.65

    sourceComponent: isText ? textCell
                   : column === "on" || column === "quick" ? switchCell
                   : column === "action" ? actionCell
                   : column === "app" ? appCell
                   : column === "direction" ? directionCell
                   : null

    Component {
        id: textCell
        Item {
            Text {
                anchors.verticalCenter: parent.verticalCenter
                x: 8
                width: parent.width - 16
                text: cell.plainText
                textFormat: Text.PlainText
                elide: cell.column === "remote" || cell.column === "dns" ? Text.ElideMiddle : Text.ElideRight
                color: Qt.rgba(1, 1, 1, cell.plainOpacity)
                font: cell.column === "hits" ? AppFont.font(12, 400, "", "number") : AppFont.font(12, 400)
            }
        }
    }
    Component {
        id: switchCell
        Item {
            KestSwitch {
                anchors.centerIn: parent
                scale: 0.8
                labelHidden: true
                text: cell.column === "on" ? qsTr("Rule on") : qsTr("Quick")
                tint: Theme.accent
                checked: cell.column === "on" ? cell.line.enabled === true : cell.line.quick === true
                onToggled: on => cell.column === "on" ? cell.pageState.setRuleEnabled(cell.line.id, on)
                                                      : cell.pageState.setRuleQuick(cell.line.id, on)
                ToolTip.visible: cell.column === "quick" && quickHover.hovered && !KitEnvironment.snapshotMode
                ToolTip.text: qsTr("Quick: checked before every other rule; the first quick rule that matches decides (like pf)")
                HoverHandler {
                    id: quickHover
                    enabled: cell.column === "quick" && !KitEnvironment.snapshotMode
                }
            }
        }
    }
    Component {
        id: actionCell
        Item {
            Text {
                anchors.verticalCenter: parent.verticalCenter
                x: 8
                text: cell.line.action || ""
                color: cell.line.blocked === true ? Theme.danger : Theme.success
                font: AppFont.font(12, 600)
            }
        }
    }
    Component {
        id: appCell
        Item {
            Row {
                x: 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                Item {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 16
                    height: 16
                    LogoImage {
                        id: icon
                        anchors.fill: parent
                        store: cell.logos
                        appPath: cell.line.appPath || ""
                        visible: (cell.line.appPath || "") !== "" && available
                    }
                    Symbol {
                        anchors.centerIn: parent
                        visible: !icon.visible
                        symbol: "square.grid.2x2"
                        pointSize: 12
                        color: Qt.rgba(1, 1, 1, 0.55)
                    }
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.max(0, Math.min(implicitWidth, cell.width - 16 - 22))
                    text: cell.line.appName || ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: "white"
                    font: AppFont.font(12, 400)
                }
            }
            HoverHandler {
                id: appHover
                enabled: !KitEnvironment.snapshotMode
            }
            ToolTip.visible: appHover.hovered
            ToolTip.delay: 600
            ToolTip.text: cell.line.help || ""
        }
    }
    Component {
        id: directionCell
        Item {
            Symbol {
                anchors.centerIn: parent
                symbol: cell.line.directionSymbol || "arrow.up"
                pointSize: 11
                color: Qt.rgba(1, 1, 1, 0.65)
            }
            HoverHandler {
                id: directionHover
                enabled: !KitEnvironment.snapshotMode
            }
            ToolTip.visible: directionHover.hovered
            ToolTip.text: cell.line.directionText || ""
        }
    }
}
