import QtQuick
import QtQuick.Controls
import Sentora

// Every component of the visual kit in each of its states, one page at a time, for the eye and
// for the screenshots.
ApplicationWindow {
    id: window

    required property AppModel model
    required property AppCommands commands
    property bool snapshot: false
    // "controls", "tiles" or "cards".
    property string page: "controls"

    title: "Sentora Gallery"
    width: 1280
    height: 860
    color: Theme.windowFill

    component Section: Column {
        property alias title: heading.text
        default property alias content: body.data
        spacing: 10
        Text {
            id: heading
            color: Theme.textSecondary
            font: AppFont.font(12, 600)
        }
        Flow {
            id: body
            width: parent.width
            spacing: 16
        }
    }

    header: Row {
        spacing: 8
        padding: 12
        Repeater {
            model: ["controls", "tiles", "cards"]
            delegate: Text {
                required property string modelData
                text: modelData
                color: window.page === modelData ? Theme.textPrimary : Theme.textSecondary
                font: AppFont.font(13, window.page === modelData ? 600 : 400)
                MouseArea {
                    anchors.fill: parent
                    onClicked: window.page = parent.modelData
                }
            }
        }
    }

    Flickable {
        anchors.fill: parent
        anchors.margins: 24
        contentHeight: pages.height
        clip: true

        Column {
            id: pages
            width: parent.width
            spacing: 24

            Column {
                visible: window.page === "controls"
                width: parent.width
                spacing: 24

                Section {
                    width: parent.width
                    title: "Palette"
                    Repeater {
                        model: [
                            ["accent", Theme.accent], ["accentBright", Theme.accentBright],
                            ["accentSoft", Theme.accentSoft], ["accentPale", Theme.accentPale],
                            ["textPrimary", Theme.textPrimary], ["textSecondary", Theme.textSecondary],
                            ["surface", Theme.surface], ["surfaceRaised", Theme.surfaceRaised],
                            ["stroke", Theme.stroke], ["strokeStrong", Theme.strokeStrong],
                            ["iconShade", Theme.iconShade]
                        ]
                        delegate: Column {
                            required property var modelData
                            spacing: 4
                            Rectangle {
                                width: 72
                                height: 40
                                radius: 8
                                color: parent.modelData[1]
                                border.color: Theme.stroke
                            }
                            Text {
                                text: parent.modelData[0]
                                color: Theme.textSecondary
                                font: AppFont.font(10)
                            }
                        }
                    }
                }

                Section {
                    width: parent.width
                    title: "Fonts"
                    Column {
                        spacing: 6
                        Text { text: "Large title 26 bold"; color: Theme.textPrimary; font: AppFont.textStyle("largeTitle") }
                        Text { text: "Headline 13 semibold"; color: Theme.textPrimary; font: AppFont.textStyle("headline") }
                        Text { text: "Body 13 regular"; color: Theme.textPrimary; font: AppFont.textStyle("body") }
                        Text { text: "Monospaced 12"; color: Theme.textPrimary; font: AppFont.font(12, 400, "monospaced") }
                        Text { text: "STENCIL 28"; color: Theme.textPrimary; font: AppFont.stencil(28) }
                    }
                }

                Section {
                    width: parent.width
                    title: "Symbols"
                    Repeater {
                        model: ["shield.lefthalf.filled", "checkmark.shield.fill", "exclamationmark.triangle.fill",
                            "globe.europe.africa.fill", "hand.raised.fill", "lock.shield", "wifi", "brain",
                            "sparkles", "bolt.shield.fill", "video.fill", "mic.fill", "nosuch.symbol"]
                        delegate: Symbol {
                            required property string modelData
                            symbol: modelData
                            pointSize: 22
                            color: Theme.accentPale
                        }
                    }
                }
            }
            Column {
                visible: window.page === "tiles"
                width: parent.width
                spacing: 24

                Section {
                    width: parent.width
                    title: "App-icon tiles: the twelve palettes at 44 points"
                    Repeater {
                        model: IconPalettes.names
                        delegate: Column {
                            required property string modelData
                            spacing: 6
                            FakeIcon {
                                anchors.horizontalCenter: parent.horizontalCenter
                                symbol: "shield.lefthalf.filled"
                                palette: IconPalettes.named(parent.modelData)
                                size: 44
                            }
                            Text {
                                anchors.horizontalCenter: parent.horizontalCenter
                                text: parent.modelData
                                color: Theme.textSecondary
                                font: AppFont.font(10)
                            }
                        }
                    }
                }

                Section {
                    width: parent.width
                    title: "Sizes and shapes: 96, 40, 39.9 and 20 points, squircle and circle, an unknown symbol"
                    FakeIcon { symbol: "checkmark.shield.fill"; palette: IconPalettes.emerald; size: 96 }
                    FakeIcon { symbol: "wifi"; palette: IconPalettes.periwinkle; size: 40 }
                    FakeIcon { symbol: "wifi"; palette: IconPalettes.periwinkle; size: 39.9 }
                    FakeIcon { symbol: "bolt.fill"; palette: IconPalettes.amber; size: 20 }
                    FakeIcon { symbol: "globe.europe.africa.fill"; palette: IconPalettes.indigo; size: 96; shape: "circle" }
                    FakeIcon { symbol: "hand.raised.fill"; palette: IconPalettes.rose; size: 44; shape: "circle" }
                    FakeIcon { symbol: "no.such.symbol"; palette: IconPalettes.orchid; size: 96 }
                }
            }
            Column {
                visible: window.page === "cards"
                width: parent.width
                spacing: 24

                Section {
                    width: parent.width
                    title: "Glass plates: radius 20, 12 and 0; a card with a title; an interactive plate"
                    GlassSurface {
                        width: 220; height: 120
                        Text { anchors.centerIn: parent; text: "radius 20"; color: Theme.textSecondary; font: AppFont.font(13) }
                    }
                    GlassSurface {
                        radius: 12; width: 220; height: 120
                        Text { anchors.centerIn: parent; text: "radius 12"; color: Theme.textSecondary; font: AppFont.font(13) }
                    }
                    GlassSurface {
                        radius: 0; width: 220; height: 120
                        Text { anchors.centerIn: parent; text: "radius 0"; color: Theme.textSecondary; font: AppFont.font(13) }
                    }
                    Card {
                        width: 260
                        CardTitle { text: "Protection"; symbol: "shield.lefthalf.filled" }
                        Text { text: "A card holds its content at the leading edge."; width: 228; wrapMode: Text.Wrap; color: Theme.textSecondary; font: AppFont.font(13) }
                    }
                    GlassSurface {
                        interactive: true; width: 220; height: 120
                        CardTitle { anchors.centerIn: parent; text: "No symbol" }
                    }
                }

                Section {
                    width: parent.width
                    title: "Action buttons: primary and secondary, regular and compact; lit, pressed, disabled"
                    ActionButton { text: "Allow" }
                    ActionButton { text: "Allow"; highlighted: true }
                    ActionButton { text: "Allow"; down: true }
                    ActionButton { text: "Allow"; enabled: false }
                    ActionButton { text: "Compact"; compact: true }
                    ActionButton { text: "Not now"; primary: false }
                    ActionButton { text: "Not now"; primary: false; highlighted: true }
                    ActionButton { text: "Not now"; primary: false; enabled: false }
                    ActionButton { text: "Compact"; primary: false; compact: true }
                }

                Section {
                    width: parent.width
                    title: "Kill-switch orb: off and on at 36 and 96 points; disabled"
                    KillSwitchOrb { size: 36 }
                    KillSwitchOrb { size: 36; on: true }
                    KillSwitchOrb { size: 96 }
                    KillSwitchOrb { size: 96; on: true }
                    KillSwitchOrb { size: 96; enabled: false }
                    KillSwitchOrb { size: 96; on: true; enabled: false }
                }
            }
        }
    }
}
