import QtQuick
import QtQuick.Controls
import Sentora.Kit
import Sentora.Logos
import Sentora.RulesEditor

// One rule in the simple list: its switch, the app, the rule in a sentence, its use, who made
// it, whether it allows or blocks, and the chevron that opens its details. It only shows what
// the page hands it and forwards every gesture.
Item {
    id: row

    property var line: ({})
    property bool selected: false
    property bool expanded: false
    property LogoStore logos
    // The details block, made and shown under the main line while expanded.
    property Component details
    signal selectRequested(string click)
    signal openRequested()
    signal menuRequested()
    signal enabledRequested(bool on)
    signal detailsToggled()

    implicitHeight: column.implicitHeight
    Accessible.role: Accessible.ListItem
    Accessible.name: (line.appName || "") + ", " + (line.sentence || "")
    Accessible.selected: selected

    // The selection's outline; else a faint fill under the pointer.
    Loader {
        anchors.fill: parent
        active: row.selected
        sourceComponent: GlowOutline {
            radius: 12
            active: true
        }
    }
    Rectangle {
        anchors.fill: parent
        visible: !row.selected && hover.hovered
        radius: 12
        color: Qt.rgba(1, 1, 1, 0.05)
    }
    HoverHandler {
        id: hover
        enabled: !KitEnvironment.snapshotMode
    }
    TapHandler {
        acceptedButtons: Qt.LeftButton
        acceptedModifiers: Qt.NoModifier
        onTapped: row.selectRequested("plain")
        onDoubleTapped: row.openRequested()
    }
    TapHandler {
        acceptedModifiers: Qt.ControlModifier
        onTapped: row.selectRequested("toggle")
    }
    TapHandler {
        acceptedModifiers: Qt.ShiftModifier
        onTapped: row.selectRequested("extend")
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: row.menuRequested()
    }
    ToolTip.visible: hover.hovered && !KitEnvironment.snapshotMode
    ToolTip.delay: 800
    ToolTip.text: line.help || ""

    Column {
        id: column
        x: 12
        width: row.width - 24

        Row {
            id: mainLine
            width: parent.width
            height: Math.max(52, implicitHeight)
            spacing: 12

            KestSwitch {
                id: onSwitch
                anchors.verticalCenter: parent.verticalCenter
                checked: row.line.enabled === true
                tint: Theme.accent
                labelHidden: true
                text: checked ? qsTr("Rule on") : qsTr("Rule off")
                onToggled: on => row.enabledRequested(on)
            }
            Item {
                anchors.verticalCenter: parent.verticalCenter
                width: 28
                height: 28
                LogoImage {
                    id: icon
                    anchors.fill: parent
                    store: row.logos
                    appPath: row.line.appPath || ""
                    visible: (row.line.appPath || "") !== "" && available
                }
                Symbol {
                    anchors.centerIn: parent
                    visible: !icon.visible
                    symbol: "square.grid.2x2"
                    pointSize: 16
                    color: Qt.rgba(1, 1, 1, 0.65)
                }
            }
            Column {
                id: texts
                anchors.verticalCenter: parent.verticalCenter
                // What the other items leave, less a gap of at least 12 before the usage line.
                width: Math.max(60, mainLine.width - onSwitch.width - 28 - usageLine.width - chip.width - 66 - 22
                                    - mainLine.spacing * 7 - 12)
                spacing: 2
                opacity: row.line.enabled === true ? 1 : 0.55
                Row {
                    spacing: 6
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, texts.width - (quickBadge.visible ? quickBadge.width + 6 : 0))
                        text: row.line.appName || ""
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: "white"
                        font: AppFont.font(14, 500)
                    }
                    Rectangle {
                        id: quickBadge
                        anchors.verticalCenter: parent.verticalCenter
                        visible: row.line.quick === true
                        width: quickText.implicitWidth + 12
                        height: quickText.implicitHeight + 2
                        radius: height / 2
                        color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.22)
                        Text {
                            id: quickText
                            anchors.centerIn: parent
                            text: qsTr("Quick")
                            color: Theme.accentPale
                            font: AppFont.font(10, 600)
                        }
                    }
                }
                Text {
                    width: parent.width
                    text: row.line.sentence || ""
                    textFormat: Text.PlainText
                    elide: Text.ElideMiddle
                    color: Qt.rgba(1, 1, 1, 0.65)
                    font: AppFont.font(12, 400)
                }
            }
            Text {
                id: usageLine
                anchors.verticalCenter: parent.verticalCenter
                // At least 150 wide and as wide as it reads, but never more than a quarter of a
                // narrow row: the sentence keeps room too.
                width: Math.max(150, Math.min(implicitWidth, mainLine.width * 0.3))
                horizontalAlignment: Text.AlignRight
                text: (row.line.usage || "") + ((row.line.lastUsed || "") !== "" ? " \u00B7 " + row.line.lastUsed : "")
                textFormat: Text.PlainText
                elide: Text.ElideLeft
                color: Qt.rgba(1, 1, 1, 0.55)
                font: AppFont.font(12, 400)
            }
            // The flexible space: what the sentence leaves pushes the usage line to the trailing items.
            Item {
                width: Math.max(0, mainLine.width - onSwitch.width - 28 - texts.width - usageLine.width - chip.width
                                   - 66 - 22 - mainLine.spacing * 7)
                height: 1
            }
            Chip {
                id: chip
                anchors.verticalCenter: parent.verticalCenter
                title: row.line.chip || ""
            }
            Item {
                anchors.verticalCenter: parent.verticalCenter
                width: 66
                height: verdict.implicitHeight
                VerdictCapsule {
                    id: verdict
                    anchors.right: parent.right
                    kind: row.line.blocked === true ? "blocked" : "allowed"
                }
            }
            Item {
                anchors.verticalCenter: parent.verticalCenter
                width: 22
                height: 22
                Accessible.role: Accessible.Button
                Accessible.name: row.expanded ? qsTr("Hide details") : qsTr("Show details")
                Accessible.onPressAction: row.detailsToggled()
                Symbol {
                    anchors.centerIn: parent
                    symbol: "chevron.down"
                    pointSize: 11
                    color: Qt.rgba(1, 1, 1, 0.55)
                    rotation: row.expanded ? 180 : 0
                }
                TapHandler { onTapped: row.detailsToggled() }
            }
        }
        Item {
            id: detailsFrame
            visible: row.expanded
            width: parent.width
            height: visible ? detailsHolder.height + 14 : 0
            opacity: visible ? 1 : 0
            Behavior on opacity {
                enabled: !KitEnvironment.reduceMotion && !KitEnvironment.snapshotMode
                NumberAnimation { duration: 200; easing.type: Easing.OutCubic }
            }
            Loader {
                id: detailsHolder
                x: 90
                y: 2
                width: parent.width - 98
                active: row.expanded
                sourceComponent: row.details
                onLoaded: item.width = Qt.binding(() => detailsHolder.width)
            }
        }
    }
}
