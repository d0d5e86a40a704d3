import QtQuick
import QtQuick.Controls
import Sentora.Kit
import Sentora.Logos
import Sentora.RulesEditor

// One cell of the expert table, drawn after its column.
Item {
    id: cell

    property string column
    property var line: ({})
    property LogoStore logos
    property RulesPageState pageState
    clip: true

    // The plain text columns: their text and its strength.
    readonly property var plain: ({
        "remote": [line.remote, 1.0], "dns": [line.dns, line.dnsMissing ? 0.55 : 0.65], "port": [line.port, 0.65],
        "lifetime": [line.lifetime, 0.65], "profile": [line.profile, 0.65], "group": [line.group, 0.65],
        "hits": [line.hits, 0.65], "lastUsed": [line.lastUsed, line.neverUsed ? 0.55 : 0.65], "note": [line.note, 0.55]
    })[column]

    Text {
        visible: cell.plain !== undefined
        anchors.verticalCenter: parent.verticalCenter
        x: 8
        width: parent.width - 16
        text: cell.plain ? (cell.plain[0] || "") : ""
        textFormat: Text.PlainText
        elide: cell.column === "remote" || cell.column === "dns" ? Text.ElideMiddle : Text.ElideRight
        color: Qt.rgba(1, 1, 1, cell.plain ? cell.plain[1] : 1)
        font: cell.column === "hits" ? AppFont.font(12, 400, "", "number") : AppFont.font(12, 400)
    }
    KestSwitch {
        visible: cell.column === "on" || cell.column === "quick"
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
        HoverHandler { id: quickHover }
    }
    Text {
        visible: cell.column === "action"
        anchors.verticalCenter: parent.verticalCenter
        x: 8
        text: cell.line.action || ""
        color: cell.line.blocked === true ? Theme.danger : Theme.success
        font: AppFont.font(12, 600)
    }
    Row {
        visible: cell.column === "app"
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
        HoverHandler { id: appHover }
        ToolTip.visible: appHover.hovered && !KitEnvironment.snapshotMode
        ToolTip.text: cell.line.help || ""
    }
    Symbol {
        visible: cell.column === "direction"
        anchors.centerIn: parent
        symbol: cell.line.directionSymbol || "arrow.up"
        pointSize: 11
        color: Qt.rgba(1, 1, 1, 0.65)
        HoverHandler { id: directionHover }
        ToolTip.visible: directionHover.hovered && !KitEnvironment.snapshotMode
        ToolTip.text: cell.line.directionText || ""
    }
}
