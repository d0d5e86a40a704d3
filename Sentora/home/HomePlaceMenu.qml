import QtQuick
import QtQuick.Controls
import Sentora.Home
import Sentora.Kit

// The place menu: the protection status with its coloured dot and the security mode; a click
// lists the modes to choose from.
Item {
    id: place

    required property HomeState state

    implicitWidth: outline.implicitWidth
    implicitHeight: outline.implicitHeight
    activeFocusOnTab: !KitEnvironment.snapshotMode
    Accessible.role: Accessible.ComboBox
    Accessible.name: state.statusTitle + " " + state.levelText
    Accessible.onPressAction: openMenu()
    Keys.onSpacePressed: openMenu()
    Keys.onReturnPressed: openMenu()

    function openMenu() { menu.popup(place, 0, place.height + 4) }

    GlowOutline {
        id: outline
        radius: 20

        Row {
            leftPadding: 14
            rightPadding: 14
            topPadding: 8
            bottomPadding: 8
            spacing: 8

            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 7
                height: 7
                radius: 3.5
                color: Theme[place.state.statusTone]
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: place.state.statusTitle
                font: AppFont.font(12, 500)
                color: Theme.textPrimary
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: place.state.levelText
                font: AppFont.font(12)
                color: Theme.textSecondary
            }
            Symbol {
                anchors.verticalCenter: parent.verticalCenter
                symbol: "chevron.down"
                pointSize: 9
                color: Theme.textSecondary
            }
        }
    }

    HoverHandler {
        id: hover
        enabled: !KitEnvironment.snapshotMode
    }
    TapHandler {
        enabled: !KitEnvironment.snapshotMode
        onTapped: place.openMenu()
    }
    ToolTip.visible: hover.hovered && !menu.visible
    ToolTip.delay: 600
    ToolTip.text: qsTr("Choose where you are: Home, Coffee shop, Paranoid or Under attack")

    Menu {
        id: menu
        padding: 4
        background: Rectangle {
            implicitWidth: 200
            radius: 8
            color: Theme.surfaceRaised
            border.width: 1
            border.color: Theme.stroke
        }
        MenuEntries {
            placedIn: menu
            madeWhenShown: menu
            model: place.state.levels
            delegate: MenuItem {
                id: entry
                required property int index
                required property var modelData
                text: modelData.title
                implicitHeight: 28
                indicator: null
                contentItem: Row {
                    leftPadding: 4
                    spacing: 8
                    Symbol {
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: entry.modelData.symbol
                        pointSize: 11
                        color: Theme.textPrimary
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: entry.text
                        font: AppFont.font(12, entry.index === place.state.level ? 600 : 400)
                        color: Theme.textPrimary
                    }
                }
                background: Rectangle {
                    radius: 5
                    color: entry.highlighted ? Theme.accent : "transparent"
                }
                onTriggered: place.state.setSecurityLevel(index)
            }
        }
    }
}
