import QtQuick
import QtQuick.Controls
import Sentora.Activity
import Sentora.Connections
import Sentora.Intel
import Sentora.Kit
import Sentora.Mascot
import Sentora.Navigation
import Sentora.Rules
import Sentora.Scheduling
import Sentora.Threats

// What the threat intelligence knows about the user's traffic: the flagged destinations, the
// apps with known flaws, tracking data leaving Europe, and where the threat data comes from.
Item {
    id: page

    required property IntelService intel
    required property ConnectionStore connections
    required property RuleStore rules
    required property Scheduler scheduler
    required property Navigation navigation
    property bool snapshot: false

    ThreatsPageState {
        id: pageState
        intel: page.intel
        connections: page.connections
        rules: page.rules
        scheduler: page.scheduler
        navigation: page.navigation
    }

    // The sheet of the riskiest finding with its details open, for a still picture: the window
    // holds the sheet.
    signal sheetDetailsWanted()

    // A still picture's variant: "timeline" opens the first card's story, "sheet" its
    // investigation sheet, "sheetDetails" that sheet scrolled to its details, "data" the page
    // scrolled to the threat data card.
    function showVariant(variant) {
        if (variant === "timeline" && findingsRepeater.count > 0)
            findingsRepeater.itemAt(0).openFirstStory()
        if (variant === "sheet" || variant === "sheetDetails")
            pageState.investigateFirst()
        if (variant === "sheetDetails")
            page.sheetDetailsWanted()
        if (variant === "data")
            page.showsData = true
    }
    // Held while the layout settles: the window takes its size after the variant is shown.
    property bool showsData: false
    Binding {
        target: scroll
        property: "contentY"
        when: page.showsData
        value: Math.max(0, Math.min(dataCard.y + column.y - 24, scroll.contentHeight - scroll.height))
    }

    property var menuKey: ({})
    function openMenu(appKey, remote) {
        menuKey = {appKey: appKey, remote: remote}
        hostMenu.popup()
    }
    HostMenuView {
        id: hostMenu
        onDenyHost: pageState.hostMenu("denyHost", page.menuKey.appKey, page.menuKey.remote)
        onAllowHost: pageState.hostMenu("allowHost", page.menuKey.appKey, page.menuKey.remote)
        onBlockIPForAllApps: pageState.hostMenu("blockIPForAllApps", page.menuKey.appKey, page.menuKey.remote)
        onShowOnGlobe: pageState.hostMenu("showOnGlobe", page.menuKey.appKey, page.menuKey.remote)
        onInvestigate: pageState.investigate(page.menuKey.appKey, page.menuKey.remote)
    }

    PageScroll {
        id: scroll
        anchors.fill: parent

        Item {
            width: parent.width
            implicitHeight: column.implicitHeight + 22 + 32

            Column {
                id: column
                width: Math.min(980, parent.width - 56)
                x: Math.max(28, (parent.width - width) / 2)
                y: 22
                spacing: 16

                Row {
                    width: parent.width
                    spacing: 12
                    Staggered { index: 0 }
                    MascotPicture {
                        id: mascot
                        anchors.verticalCenter: parent.verticalCenter
                        height: 60
                        picture: "MascotThreats"
                    }
                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - mascot.width - parent.spacing
                        spacing: 4
                        Text {
                            text: qsTr("Threats")
                            color: Theme.textPrimary
                            font: AppFont.font(26, 600)
                        }
                        Text {
                            width: parent.width
                            text: qsTr("Vigila compares what your apps do with public lists of dangerous websites. It shows you why something looks wrong, and you decide.")
                            wrapMode: Text.Wrap
                            color: Theme.textSecondary
                            font: AppFont.font(14)
                        }
                    }
                }

                GlassCard {
                    visible: !pageState.hasFindings
                    width: parent.width
                    icon: "checkmark.shield"
                    palette: IconPalettes.emerald
                    title: qsTr("Nothing unusual")
                    subtitle: qsTr("No connection combines enough warning signs. Vigila keeps checking in the background.")
                    padding: 24
                    Staggered { index: 1 }
                }
                Column {
                    visible: pageState.hasFindings
                    width: parent.width
                    spacing: 8
                    Staggered { index: 1 }
                    Repeater {
                        id: findingsRepeater
                        model: pageState.findingGroups
                        delegate: Column {
                            id: group
                            required property var modelData
                            width: column.width
                            spacing: 8
                            function openFirstStory() {
                                if (cards.count > 0)
                                    cards.itemAt(0).openStory()
                            }
                            ActivitySectionHeader {
                                width: parent.width
                                title: group.modelData.title
                                count: group.modelData.count
                            }
                            Repeater {
                                id: cards
                                model: group.modelData.cards
                                delegate: ThreatCard {
                                    id: threat
                                    required property var modelData
                                    width: group.width
                                    row: modelData
                                    connections: page.connections
                                    function openStory() {
                                        steps = pageState.timeline(modelData.appKey, modelData.remote)
                                        why = true
                                    }
                                    onWhyOpened: steps = pageState.timeline(modelData.appKey, modelData.remote)
                                    onInvestigate: pageState.investigate(modelData.appKey, modelData.remote)
                                    onMenuRequested: page.openMenu(modelData.appKey, modelData.remote)
                                }
                            }
                        }
                    }
                }

                GlassCard {
                    width: parent.width
                    icon: "arrow.down.app"
                    palette: IconPalettes.named(pageState.appsCard.palette)
                    title: pageState.appsCard.title
                    subtitle: pageState.appsCard.subtitle
                    padding: 24
                    Staggered { index: 2 }
                    Column {
                        width: parent.width
                        spacing: 4
                        Row {
                            visible: pageState.scanning
                            spacing: 8
                            BusyIndicator {
                                width: 18
                                height: 18
                                running: parent.visible && !KitEnvironment.snapshotMode
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: qsTr("Checking your apps\u2026")
                                color: Theme.textSecondary
                                font: AppFont.font(12, 400)
                            }
                        }
                        Repeater {
                            model: pageState.vulnerableApps
                            delegate: VulnerableAppRow {
                                required property var modelData
                                width: parent.width
                                row: modelData
                            }
                        }
                    }
                }

                GlassCard {
                    width: parent.width
                    icon: "hand.raised"
                    palette: IconPalettes.named(pageState.europeCard.palette)
                    title: pageState.europeCard.title
                    subtitle: pageState.europeCard.subtitle
                    padding: 24
                    Staggered { index: 3 }
                    Column {
                        width: parent.width
                        spacing: 8
                        Repeater {
                            model: pageState.europeRows
                            delegate: Row {
                                id: europeRow
                                required property var modelData
                                width: parent.width
                                spacing: 8
                                AppIconTile {
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: europeRow.modelData.app
                                    size: 18
                                }
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: europeRow.modelData.app
                                    textFormat: Text.PlainText
                                    color: Theme.textPrimary
                                    font: AppFont.font(14, 500)
                                }
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: Math.min(implicitWidth, europeRow.width * 0.5)
                                    text: europeRow.modelData.to
                                    textFormat: Text.PlainText
                                    elide: Text.ElideMiddle
                                    color: Theme.textSecondary
                                    font: AppFont.font(14, 400)
                                }
                                FlagView {
                                    anchors.verticalCenter: parent.verticalCenter
                                    country: europeRow.modelData.country
                                    flagHeight: 11
                                }
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: europeRow.modelData.countryName
                                    textFormat: Text.PlainText
                                    color: Theme.textTertiary
                                    font: AppFont.font(12, 400)
                                }
                                TapHandler {
                                    acceptedButtons: Qt.RightButton
                                    onTapped: page.openMenu(europeRow.modelData.appKey, europeRow.modelData.remote)
                                }
                            }
                        }
                        Text {
                            text: qsTr("What the CNIL says about data leaving the EU")
                            color: "#C4B5FD"
                            font: AppFont.font(12, 400)
                            TapHandler { onTapped: Qt.openUrlExternally(pageState.cnilURL) }
                        }
                    }
                }

                ThreatDataCard {
                    id: dataCard
                    width: parent.width
                    threats: pageState
                    Staggered { index: 4 }
                }
            }
        }
    }
}
