import QtQuick
import QtQuick.Controls
import Sentora.Home
import Sentora.Kit

// The hour's privacy as a weather report: symbol, one word and a short detail. A click opens the
// world map during an upload surge, else Activity. The symbol bounces when the weather changes.
Item {
    id: pill

    required property HomeState state
    // Beyond this width the detail ends in an ellipsis, or goes.
    property real availableWidth: Infinity
    // The pill without its detail.
    readonly property real minimumWidth: 28 + symbol.width + 8 + headline.implicitWidth

    implicitWidth: outline.implicitWidth
    implicitHeight: outline.implicitHeight
    activeFocusOnTab: !KitEnvironment.snapshotMode
    Accessible.role: Accessible.Button
    Accessible.name: state.weatherAccessible
    Accessible.description: qsTr("Opens Activity")
    Accessible.onPressAction: state.openWeather()
    Keys.onSpacePressed: state.openWeather()
    Keys.onReturnPressed: state.openWeather()

    // The storm's red glow, under the plate.
    RectangleGlow {
        visible: pill.state.weatherStorm && !KitEnvironment.plainGlass
        anchors.fill: outline
        glowRadius: 8
        cornerRadius: outline.height / 2 + 8
        color: Qt.rgba(Theme.danger.r, Theme.danger.g, Theme.danger.b, 0.6)
    }
    GlowOutline {
        id: outline
        radius: 20

        Row {
            leftPadding: 14
            rightPadding: 14
            topPadding: 8
            bottomPadding: 8
            spacing: 8

            Symbol {
                id: symbol
                anchors.verticalCenter: parent.verticalCenter
                symbol: pill.state.weatherSymbol
                pointSize: 14
                color: Theme[pill.state.weatherTone]
                onSymbolChanged: if (!KitEnvironment.reduceMotion && !KitEnvironment.snapshotMode) bounce.restart()
                transform: Scale {
                    id: bounceScale
                    origin.x: symbol.width / 2
                    origin.y: symbol.height / 2
                }
                SequentialAnimation {
                    id: bounce
                    NumberAnimation { target: bounceScale; properties: "xScale,yScale"; to: 1.25; duration: 120; easing.type: Easing.OutQuad }
                    NumberAnimation { target: bounceScale; properties: "xScale,yScale"; to: 1; duration: 220; easing.type: Easing.OutBack }
                }
            }
            Text {
                id: headline
                anchors.verticalCenter: parent.verticalCenter
                text: pill.state.weatherHeadline
                font: AppFont.font(12, 600)
                color: Theme.textPrimary
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(0, Math.min(implicitWidth, pill.availableWidth - pill.minimumWidth - 8))
                // Gone, with its spacing, where there is no room for it.
                visible: width > 0
                text: "\u00b7 " + pill.state.weatherDetail
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font: AppFont.font(12)
                color: pill.state.weatherStorm ? Theme.danger : Theme.textSecondary
            }
        }
    }
    // The storm's red edge, over the plate.
    Rectangle {
        visible: pill.state.weatherStorm
        anchors.fill: outline
        radius: height / 2
        color: "transparent"
        border.width: 1.2
        border.color: Qt.rgba(Theme.danger.r, Theme.danger.g, Theme.danger.b, 0.85)
    }

    HoverHandler {
        id: hover
        enabled: !KitEnvironment.snapshotMode
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        enabled: !KitEnvironment.snapshotMode
        onTapped: pill.state.openWeather()
    }
    ToolTip.visible: hover.hovered
    ToolTip.delay: 600
    ToolTip.text: pill.state.weatherTooltip
}
