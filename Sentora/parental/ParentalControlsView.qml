import QtQuick
import QtQuick.Controls
import Sentora.Firewall
import Sentora.Kit
import Sentora.MainWindow
import Sentora.Navigation
import Sentora.Parental
import Sentora.Rules
import Sentora.Scheduling

// The Parental Controls page: Child Safety First, the seven content shields with their lists,
// single-browser mode and where the lists come from. Every switch takes effect at once through
// the shield service; the page keeps nothing of its own.
Item {
    id: page

    required property ShieldService shields
    required property RuleStore rules
    required property Firewall firewall
    required property Scheduler scheduler
    property Navigation navigation: null
    property bool snapshot: false
    required property BlockedPagesService pages

    ParentalPageState {
        id: view
        shields: page.shields
        rules: page.rules
        firewall: page.firewall
        scheduler: page.scheduler
    }
    readonly property string helpAnchor: navigation ? navigation.helpAnchor : ""

    // Still pictures: "sources" shows the page at its list of sources, "pages" at the blocked
    // pages with the note a pasted whole site gets ("paused" is the model's).
    function showVariant(variant) {
        const anchor = variant === "sources" ? "parental.sources" : variant === "pages" ? "parental.pages" : ""
        if (anchor === "") return
        if (variant === "pages") pagesCard.submitText("youtube.com")
        Qt.callLater(() => {
            scroll.contentY = Math.max(0, Math.min(scroll.contentHeight - scroll.height,
                                                   PageAnchors.scrollTarget(scroll, anchor)))
        })
    }
    readonly property int columns: Math.max(1, Math.floor((sections.width - 32 + 12) / (250 + 12)))

    PageScroll {
        id: scroll
        anchors.fill: parent
        anchor: page.helpAnchor

        Column {
            id: sections
            x: Math.max(28, (page.width - width) / 2)
            y: 24
            width: Math.min(980, page.width - 56)
            spacing: 16
            bottomPadding: 24

            ControlPageHeader {
                width: parent.width
                symbol: "figure.and.child.holdinghands"
                title: qsTr("Parental Controls")
                sentence: qsTr("Block whole categories of websites for every app and browser on this computer.")
                mascot: "MascotParental"
                Staggered { index: 0 }
            }

            // Protection is paused: the choices wait.
            Rectangle {
                id: banner
                objectName: "pausedBanner"
                visible: view.paused
                width: parent.width
                height: bannerRow.implicitHeight + 32
                radius: 18
                color: Qt.rgba(Theme.warning.r, Theme.warning.g, Theme.warning.b, 0.10)
                border.width: 1.5
                border.color: Qt.rgba(Theme.warning.r, Theme.warning.g, Theme.warning.b, 0.55)
                Staggered { index: 0; target: banner }
                Row {
                    id: bannerRow
                    x: 16
                    y: 16
                    width: parent.width - 32
                    spacing: 14
                    GlassIcon {
                        id: bannerIcon
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: "exclamationmark.shield"
                        size: 36
                        tint: Theme.warning
                    }
                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - bannerIcon.width - turnOn.width - 2 * parent.spacing
                        spacing: 3
                        Text {
                            width: parent.width
                            text: qsTr("Protection is paused: the shields aren't blocking anything")
                            wrapMode: Text.Wrap
                            color: Theme.textPrimary
                            font: AppFont.font(14, 500)
                        }
                        Text {
                            width: parent.width
                            text: qsTr("Your choices below are kept. Turn protection on to start blocking.")
                            wrapMode: Text.Wrap
                            color: Theme.textSecondary
                            font: AppFont.font(12)
                        }
                    }
                    ActionButton {
                        id: turnOn
                        anchors.verticalCenter: parent.verticalCenter
                        compact: true
                        text: qsTr("Turn protection on")
                        enabled: !view.busy
                        onClicked: view.turnProtectionOn()
                    }
                }
            }

            GlassCard {
                id: childSafety
                objectName: "parental.childSafety"
                HelpAnchor.name: "parental.childSafety"
                width: parent.width
                icon: "heart.circle"
                palette: view.childSafetyOn ? IconPalettes.emerald : IconPalettes.fuchsia
                title: qsTr("Child Safety First")
                subtitle: qsTr("One switch for a child's computer: adult sites, gambling, drugs and online games are blocked, and only the chosen browser can go online.")
                Staggered { index: 1; target: childSafety }
                ProtectionSettingRow {
                    width: parent.width
                    symbol: "checkmark.shield"
                    title: view.childSafetyOn ? qsTr("Child Safety First is on") : qsTr("Turn on Child Safety First")
                    sentence: qsTr("Turns on four shields and the chosen browser only. Ads & Trackers and Malware & Scams stay as you set them.")
                    PageSwitch {
                        objectName: "childSafetySwitch"
                        text: qsTr("Child Safety First")
                        tint: Theme.success
                        checked: view.childSafetyOn
                        enabled: !view.paused
                        onToggled: on => view.setChildSafety(on)
                    }
                }
            }

            GlassCard {
                id: shieldCard
                objectName: "parental.shields"
                HelpAnchor.name: "parental.shields"
                width: parent.width
                icon: "square.grid.2x2"
                palette: IconPalettes.fuchsia
                title: qsTr("Shields")
                subtitle: qsTr("Each shield uses a list kept up to date by its publisher. Vigila downloads it once a day and blocks every site on it, in every app.")
                Staggered { index: 2; target: shieldCard }
                Grid {
                    id: grid
                    width: parent.width
                    columns: page.columns
                    columnSpacing: 12
                    rowSpacing: 12
                    Repeater {
                        model: view.tiles
                        ShieldTile {
                            required property var modelData
                            objectName: "shieldTile-" + modelData.shield
                            width: (grid.width - (grid.columns - 1) * grid.columnSpacing) / grid.columns
                            shield: modelData
                            enabled: !view.paused
                            onToggled: on => view.setShield(modelData.shield, on)
                        }
                    }
                }
                Row {
                    visible: view.lastError !== ""
                    width: parent.width
                    spacing: 6
                    Symbol {
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: "exclamationmark.triangle"
                        pointSize: 12
                        color: Theme.warning
                    }
                    Text {
                        width: parent.width - 20
                        text: view.lastError
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: Theme.warning
                        font: AppFont.font(12)
                    }
                }
            }

            BlockedPagesCard {
                id: pagesCard
                objectName: "parental.pages"
                HelpAnchor.name: "parental.pages"
                width: parent.width
                pages: page.pages
                shields: page.shields
                rules: page.rules
                Staggered { index: 3; target: pagesCard }
            }

            GlassCard {
                id: browsers
                objectName: "parental.browsers"
                HelpAnchor.name: "parental.browsers"
                width: parent.width
                icon: "safari"
                palette: IconPalettes.fuchsia
                title: qsTr("Browsers")
                subtitle: qsTr("Shields work in every browser. Only the chosen browser closes the gaps other browsers leave.")
                Staggered { index: 4; target: browsers }
                ProtectionSettingRow {
                    width: parent.width
                    symbol: "lock.rectangle"
                    title: qsTr("Only the chosen browser")
                    sentence: qsTr("Chrome, Chromium, Edge, Brave, Opera, Vivaldi and Tor Browser can't go online. Their built-in private DNS and VPN features could otherwise slip past the shields.")
                    PageSwitch {
                        objectName: "safariOnlySwitch"
                        text: qsTr("Only the chosen browser")
                        checked: view.safariOnly
                        enabled: !view.paused
                        onToggled: on => view.setSafariOnly(on)
                    }
                }
            }

            GlassCard {
                id: sourcesCard
                objectName: "parental.sources"
                HelpAnchor.name: "parental.sources"
                width: parent.width
                icon: "doc.text.magnifyingglass"
                palette: IconPalettes.fuchsia
                title: qsTr("Where the lists come from")
                subtitle: qsTr("Lists are downloaded straight from their publishers. Nothing about your browsing is sent with them.")
                Staggered { index: 5; target: sourcesCard }
                Column {
                    width: parent.width
                    spacing: 8
                    Repeater {
                        model: view.sources
                        Item {
                            id: source
                            required property var modelData
                            width: parent.width
                            height: 18
                            Symbol {
                                id: sourceSymbol
                                anchors.verticalCenter: parent.verticalCenter
                                symbol: source.modelData.symbol
                                pointSize: 12
                                color: Theme.accentSoft
                                Accessible.ignored: true
                            }
                            Text {
                                x: 26
                                anchors.verticalCenter: parent.verticalCenter
                                text: source.modelData.name
                                textFormat: Text.PlainText
                                color: Theme.textPrimary
                                font.family: AppFont.font(12).family
                                font.pixelSize: AppFont.font(12).pixelSize
                                font.underline: link.hovered && source.modelData.homepage !== ""
                                HoverHandler { id: link; cursorShape: source.modelData.homepage !== "" ? Qt.PointingHandCursor : Qt.ArrowCursor }
                                TapHandler {
                                    enabled: source.modelData.homepage !== ""
                                    onTapped: Qt.openUrlExternally(source.modelData.homepage)
                                }
                            }
                            Text {
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                text: source.modelData.licence
                                textFormat: Text.PlainText
                                color: Theme.textTertiary
                                // A licence reads as the identifier it is; the built-in list's note as words.
                                font.family: source.modelData.homepage !== "" ? "monospace" : AppFont.font(12).family
                                font.pixelSize: AppFont.font(12).pixelSize
                            }
                        }
                    }
                    Rectangle { width: parent.width; height: 1; color: Qt.rgba(1, 1, 1, 0.10) }
                    Text {
                        width: parent.width
                        text: qsTr("Shields block whole sites by their name. They can't see which page of a site you open, and a list can miss a site or, rarely, list one by mistake: add an Allow rule for that site in Rules.")
                        wrapMode: Text.Wrap
                        color: Theme.textTertiary
                        font: AppFont.font(12)
                    }
                }
            }
        }
    }
}
