import QtQuick
import QtQuick.Controls
import Sentora.Gallery
import Sentora.Kit
import Sentora.Shell

// Every component of the visual kit in each of its states, one page at a time, for the eye and
// for the screenshots.
ApplicationWindow {
    id: window

    required property AppModel model
    required property AppCommands commands
    property bool snapshot: false
    // "controls", "tiles", "cards", "glass", "empty", "backdrops", "status" or "icons".
    property string page: "controls"
    // Opens the confirmation button's dialog, to show it.
    property bool asking: false
    // Stand-ins for the caller's state that the controls ask to change.
    property bool switchOn: true
    property string pick: "balanced"

    title: "Sentora Gallery"
    width: 1280
    height: 860
    color: Theme.windowFill

    header: Row {
        spacing: 8
        padding: 12
        Repeater {
            model: ["controls", "tiles", "cards", "glass", "empty", "backdrops", "status", "icons"]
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

                GallerySection {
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

                GallerySection {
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

                GallerySection {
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

                GallerySection {
                    width: parent.width
                    title: "Switches: on, off, a green tint, no label, disabled on and off; the bare drawing small and large"
                    KestSwitch { text: "Block trackers"; checked: window.switchOn; onToggled: on => window.switchOn = on }
                    KestSwitch { text: "Ask for new apps"; checked: false }
                    KestSwitch { text: "Healthy"; checked: true; tint: IconPalettes.emerald.bottom }
                    KestSwitch { text: "Hidden label"; labelHidden: true; checked: true }
                    KestSwitch { text: "Disabled on"; checked: true; enabled: false }
                    KestSwitch { text: "Disabled off"; checked: false; enabled: false }
                    SwitchDrawing { on: true; small: true }
                    SwitchDrawing { on: false; small: false }
                    SwitchDrawing { on: true; small: false }
                }

                GallerySection {
                    width: parent.width
                    title: "Pill pickers: a choice, nothing chosen, two options of one value chosen, no options"
                    PillPicker {
                        selection: window.pick
                        options: [{ value: "relaxed", title: "Relaxed" }, { value: "balanced", title: "Balanced" },
                            { value: "strict", title: "Strict" }]
                        onPicked: value => window.pick = value
                    }
                    PillPicker {
                        selection: "none"
                        options: [{ value: 1, title: "Day" }, { value: 7, title: "Week" }, { value: 30, title: "Month" }]
                    }
                    PillPicker {
                        selection: "same"
                        options: [{ value: "same", title: "This" }, { value: "other", title: "Other" },
                            { value: "same", title: "That" }]
                    }
                    PillPicker { options: [] }
                }

                GallerySection {
                    width: parent.width
                    title: "Confirmation button"
                    ConfirmButton {
                        text: "Forget all rules"
                        question: "Forget all rules?"
                        message: "Every app will ask again."
                        confirm: "Forget"
                        Component.onCompleted: if (window.asking) ask()
                    }
                    ConfirmButton { text: "No message"; question: "Remove this rule?"; confirm: "Remove" }
                }
            }
            Column {
                visible: window.page === "tiles"
                width: parent.width
                spacing: 24

                GallerySection {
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

                GallerySection {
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
                visible: window.page === "glass"
                width: parent.width
                spacing: 24

                GallerySection {
                    width: parent.width
                    title: "Glass icons: 20, 32 and 64 points in four tints"
                    GlassIcon { symbol: "shield.lefthalf.filled"; size: 20 }
                    GlassIcon { symbol: "shield.lefthalf.filled"; size: 32 }
                    GlassIcon { symbol: "sparkles"; size: 32; tint: IconPalettes.emerald.bottom }
                    GlassIcon { symbol: "exclamationmark.triangle.fill"; size: 32; tint: IconPalettes.amber.bottom }
                    GlassIcon { symbol: "hand.raised.fill"; size: 32; tint: Theme.danger }
                    GlassIcon { symbol: "brain"; size: 64 }
                    GlassIcon { symbol: "globe.europe.africa.fill"; size: 64; tint: IconPalettes.periwinkle.bottom }
                }

                GallerySection {
                    width: parent.width
                    title: "Glow outlines and buttons: active, quiet; a glow button and a lit one"
                    GlowOutline {
                        active: true
                        Item { width: 180; height: 48; Text { anchors.centerIn: parent; text: "active"; color: Theme.textSecondary; font: AppFont.font(13) } }
                    }
                    GlowOutline {
                        Item { width: 180; height: 48; Text { anchors.centerIn: parent; text: "quiet"; color: Theme.textSecondary; font: AppFont.font(13) } }
                    }
                    GlowButton { title: "Ask Vigila"; symbol: "sparkles" }
                    GlowButton { title: "Ask Vigila"; symbol: "sparkles"; highlighted: true }
                }

                GallerySection {
                    width: parent.width
                    title: "Chips: plain, with a symbol, a button, a lit button, a lit chip without action"
                    Chip { title: "New" }
                    Chip { title: "Details"; symbol: "chevron.right" }
                    Chip { title: "Button"; action: () => {} }
                    Chip { title: "Lit button"; action: () => {}; highlighted: true }
                    Chip { title: "Not a button"; highlighted: true }
                }

                GallerySection {
                    width: parent.width
                    title: "Feature cards: with a tag that acts, with a tag that does not, without a tag"
                    FeatureCard { width: 260; symbol: "bolt.shield.fill"; title: "Shields"; text: "Blocks trackers, ads and known scams before they load."; tag: "Try it"; action: () => {} }
                    FeatureCard { width: 260; symbol: "brain"; tint: IconPalettes.emerald.bottom; title: "Autopilot"; text: "Learns what you allow and answers for you."; tag: "Soon" }
                    FeatureCard { width: 260; symbol: "wifi"; tint: IconPalettes.periwinkle.bottom; title: "Wi-Fi guard"; text: "Warns about networks that pretend to be yours." }
                }

                GallerySection {
                    width: parent.width
                    title: "Mascot orb at 118 points; flags and location labels"
                    MascotOrb { size: 118; image: "qrc:/qt/qml/Sentora/Resources/sentora.svg" }
                    Column {
                        spacing: 10
                        Row {
                            spacing: 10
                            FlagView { country: " DE "; flagHeight: 12 }
                            FlagView { country: "jp"; flagHeight: 24 }
                            FlagView { country: "br"; flagHeight: 48 }
                            FlagView { country: "xx"; flagHeight: 48 }
                            FlagView { country: "q1"; flagHeight: 48 }
                        }
                        LocationLabel { city: "Berlin"; country: "de"; unknown: "Unknown" }
                        LocationLabel { city: "Kyoto"; country: ""; unknown: "Unknown" }
                        LocationLabel { country: "fr"; unknown: "Unknown" }
                        LocationLabel { unknown: "Somewhere unknown" }
                    }
                }
            }
            Item {
                visible: window.page === "empty"
                width: parent.width
                height: 700

                Row {
                    anchors.fill: parent
                    spacing: 24
                    GlassSurface {
                        width: (parent.width - 24) / 2
                        height: parent.height
                        EmptyState {
                            anchors.fill: parent
                            symbol: "network"
                            palette: IconPalettes.indigo
                            title: "No connections yet"
                            message: "When an app talks to the internet, it shows up here with where it goes and how much it sends. This line is long enough to wrap."
                            actionTitle: "Open rules"
                            action: () => {}
                        }
                    }
                    GlassSurface {
                        width: (parent.width - 24) / 2
                        height: parent.height
                        EmptyState {
                            anchors.fill: parent
                            mascot: "qrc:/qt/qml/Sentora/Resources/sentora.svg"
                            symbol: "video.fill"
                            title: "Nothing yet"
                            message: "When an app turns on the camera or microphone, it shows up here."
                            actionTitle: "A title without an action"
                        }
                    }
                }
            }
            GalleryBackdropsPage {
                visible: window.page === "backdrops"
                width: parent.width
            }
            GalleryStatusPage {
                visible: window.page === "status"
                width: parent.width
            }
            GalleryIconsPage {
                visible: window.page === "icons"
                width: parent.width
                model: window.model
            }
            Column {
                visible: window.page === "cards"
                width: parent.width
                spacing: 24

                GallerySection {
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

                GallerySection {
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

                GallerySection {
                    width: parent.width
                    title: "Kill-switch orb: off and on at 36 and 96 points; disabled"
                    KillSwitchOrb { size: 36 }
                    KillSwitchOrb { size: 36; on: true }
                    KillSwitchOrb { size: 96 }
                    KillSwitchOrb { size: 96; on: true }
                    KillSwitchOrb { size: 96; enabled: false }
                    KillSwitchOrb { size: 96; on: true; enabled: false }
                }

                GallerySection {
                    width: parent.width
                    title: "Glass cards: header with tile, title and subtitle and a button; title only; tile only; no header"
                    GlassCard {
                        objectName: "movingCard"
                        width: 300
                        icon: "lock.shield"
                        palette: IconPalettes.violet
                        title: "Firewall"
                        subtitle: "Every new connection is checked against your rules, and you are asked about the rest."
                        actionTitle: "Open rules"
                        action: () => {}
                        Text { text: "12 rules"; color: Theme.textPrimary; font: AppFont.font(13) }
                    }
                    GlassCard {
                        width: 240
                        title: "Title only"
                        Text { text: "Content under a title."; color: Theme.textSecondary; font: AppFont.font(13) }
                    }
                    GlassCard {
                        width: 240
                        icon: "wifi"
                        palette: IconPalettes.periwinkle
                        Text { text: "Tile, no texts."; color: Theme.textSecondary; font: AppFont.font(13) }
                    }
                    GlassCard {
                        width: 240
                        subtitle: "A subtitle alone is not shown."
                        actionTitle: "Button"
                        action: () => {}
                        Text { text: "No header; a button."; color: Theme.textSecondary; font: AppFont.font(13) }
                    }
                }
            }
        }
    }
}
