import QtQuick
import QtQuick.Controls
import Sentora.Kit
import Sentora.Logos
import Sentora.Prompts

// The question about one new connection: which app wants to reach which server, where it is and
// who runs it, whether the app's origin calls for care, what the autopilot suggests, Block and
// Allow, and below them the options, the technical details, the reasons to block, how many more
// prompts wait and the time left. Every text and colour comes from the prompt window.
Item {
    id: card

    required property var prompt
    property string openPopover: ""
    // Shows the parts that the prompt leaves out too, empty: drawn once like this ahead of the
    // first prompt, no part of the card is drawn for the first time when a prompt comes.
    property bool everyPart: false

    readonly property color valueText: Qt.rgba(1, 1, 1, 0.65)
    readonly property color secondaryText: Qt.rgba(1, 1, 1, 0.55)

    width: 460
    implicitHeight: column.implicitHeight + 24 * 2 + 8
    visible: prompt.showing || everyPart

    function toggle(name) { openPopover = openPopover === name ? "" : name }

    Connections {
        target: card.prompt
        // A new prompt starts with every popover closed.
        function onHeadReplaced() { card.openPopover = "" }
    }

    Shortcut { sequences: ["Return", "Enter"]; onActivated: card.prompt.pressReturn() }
    Shortcut { sequence: "Ctrl+Backspace"; onActivated: card.prompt.pressBlockKey() }

    ModePanelBackground {}

    Column {
        id: column
        x: 24
        y: 32
        width: parent.width - 48
        spacing: 16

        // Header: icon, title, host, where and who.
        Row {
            width: parent.width
            spacing: 16
            Accessible.role: Accessible.StaticText
            Accessible.name: card.prompt.title + " " + card.prompt.hostText

            Item {
                width: 52
                height: 52
                // The icon over its shadow, painted once per icon. With glass off it goes
                // without its shadow.
                LogoImage {
                    x: -margin
                    y: -margin
                    width: parent.width + 2 * margin
                    height: parent.height + 2 * margin
                    store: card.prompt.logos
                    appPath: card.prompt.appPath
                    shadowColor: KitEnvironment.plainGlass ? "transparent" : Qt.rgba(0, 0, 0, 0.4)
                    shadowRadius: 6
                    shadowOffset: Qt.point(0, 3)
                }
                Accessible.ignored: true
            }
            Column {
                width: parent.width - 52 - 16
                spacing: 3
                Text {
                    width: parent.width
                    text: card.prompt.title
                    textFormat: Text.PlainText
                    color: card.valueText
                    font: AppFont.font(14)
                    elide: Text.ElideRight
                }
                Text {
                    width: parent.width
                    text: card.prompt.hostText
                    textFormat: Text.PlainText
                    color: "white"
                    font: AppFont.font(20, 600)
                    wrapMode: Text.WrapAnywhere
                    maximumLineCount: 2
                    elide: Text.ElideMiddle
                }
                Row {
                    visible: card.everyPart || card.prompt.destinationLine !== ""
                    spacing: 6
                    FlagView {
                        anchors.verticalCenter: parent.verticalCenter
                        country: card.prompt.country
                        flagHeight: 11
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: card.prompt.destinationLine
                        textFormat: Text.PlainText
                        color: card.valueText
                        font: AppFont.font(12)
                    }
                }
            }
        }

        // Why the app's origin calls for care.
        Rectangle {
            visible: card.everyPart || card.prompt.badgeText !== ""
            width: Math.min(parent.width, badgeRow.implicitWidth + 20)
            height: badgeRow.implicitHeight + 12
            radius: height / 2
            color: Qt.rgba(card.prompt.badgeColor.r, card.prompt.badgeColor.g, card.prompt.badgeColor.b, 0.12)
            border.width: 0.75
            border.color: Qt.rgba(card.prompt.badgeColor.r, card.prompt.badgeColor.g, card.prompt.badgeColor.b, 0.3)
            Row {
                id: badgeRow
                anchors.centerIn: parent
                spacing: 6
                Symbol {
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: card.prompt.badgeSymbol
                    pointSize: 12
                    color: card.prompt.badgeColor
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: card.prompt.badgeText
                    color: card.prompt.badgeColor
                    font: AppFont.font(12, 500)
                }
            }
        }

        // The autopilot's suggestion. Nothing but the backdrop lies beneath the plate: its inside
        // is drawn opaque in the backdrop's place, so the panel's first frame shades it once.
        GlassSurface {
            visible: card.everyPart || card.prompt.suggestionText !== ""
            overBackdrop: true
            width: parent.width
            height: suggestionRow.implicitHeight + 24
            radius: 14
            Row {
                id: suggestionRow
                x: 12
                y: 12
                width: parent.width - 24
                spacing: 12
                MascotOrb {
                    anchors.verticalCenter: parent.verticalCenter
                    size: 34
                    color: card.prompt.suggestionTint
                    image: "qrc:/qt/qml/Sentora/Resources/sentora.svg"
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 12 - 1.3 * 34
                    text: card.prompt.suggestionText
                    textFormat: Text.PlainText
                    color: Qt.rgba(1, 1, 1, 0.92)
                    font: AppFont.font(14)
                    wrapMode: Text.WordWrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                }
            }
        }

        // Block and Allow, the side the card leans to in front.
        Row {
            width: parent.width
            spacing: 12
            Repeater {
                // Return presses the highlighted button; Ctrl+Backspace always blocks.
                model: [
                    { label: qsTr("Block"), symbol: "hand.raised.fill", allow: false,
                      help: card.prompt.leansBlock ? qsTr("Block (⏎ or Ctrl+⌫)") : qsTr("Block (Ctrl+⌫)") },
                    { label: qsTr("Allow"), symbol: "checkmark", allow: true,
                      help: card.prompt.leansBlock ? qsTr("Allow") : qsTr("Allow (⏎)") }
                ]
                delegate: ActionButton {
                    required property var modelData
                    width: (column.width - 12) / 2
                    primary: modelData.allow !== card.prompt.leansBlock
                    topPadding: 12
                    bottomPadding: 12
                    text: modelData.label
                    ToolTip.visible: hovered
                    ToolTip.text: modelData.help
                    onClicked: modelData.allow ? card.prompt.allow() : card.prompt.block()
                    contentItem: Item {
                        implicitHeight: label.implicitHeight
                        Row {
                            anchors.centerIn: parent
                            spacing: 6
                            Symbol {
                                anchors.verticalCenter: parent.verticalCenter
                                symbol: modelData.symbol
                                pointSize: 14
                                color: "white"
                            }
                            Text {
                                id: label
                                anchors.verticalCenter: parent.verticalCenter
                                text: modelData.label
                                color: "white"
                                font: AppFont.font(15, 600)
                            }
                        }
                    }
                }
            }
        }

        // Options, details, reasons to block; how many wait and the time left.
        Item {
            width: parent.width
            height: chips.implicitHeight
            Row {
                id: chips
                spacing: 8
                Chip {
                    title: qsTr("Options")
                    symbol: "slider.horizontal.3"
                    highlighted: card.openPopover === "options"
                    action: function() { card.toggle("options") }
                    ToolTip.visible: optionsHover.hovered
                    ToolTip.text: card.prompt.optionsHelp
                    HoverHandler { id: optionsHover }
                }
                Chip {
                    title: qsTr("Details")
                    symbol: "info.circle"
                    highlighted: card.openPopover === "details"
                    action: function() { card.toggle("details") }
                }
                Chip {
                    visible: card.everyPart || card.prompt.hasWhy
                    title: qsTr("Why block this?")
                    symbol: "questionmark.circle"
                    highlighted: card.openPopover === "why"
                    action: function() { card.toggle("why") }
                }
            }
            Row {
                anchors.right: parent.right
                anchors.verticalCenter: chips.verticalCenter
                spacing: 10
                Text {
                    visible: card.everyPart || card.prompt.waiting > 0
                    anchors.verticalCenter: parent.verticalCenter
                    text: card.prompt.waitingText
                    color: card.secondaryText
                    font: AppFont.font(12)
                }
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    Symbol {
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: "timer"
                        pointSize: 12
                        color: card.secondaryText
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: card.prompt.countdownText
                        color: card.secondaryText
                        font: AppFont.font(12)
                    }
                    HoverHandler { id: countdownHover }
                    ToolTip.visible: countdownHover.hovered
                    ToolTip.text: qsTr("If you don't answer in time, your default choice from Settings is used, just this once.")
                }
            }
        }

        PromptPopover {
            visible: card.openPopover !== ""
            width: card.openPopover === "options" ? 320 : Math.min(parent.width, 360)
            prompt: card.prompt
            kind: card.openPopover
        }
    }
}
