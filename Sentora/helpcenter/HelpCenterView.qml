import QtQuick
import QtQuick.Controls
import Sentora.HelpCenter
import Sentora.Kit
import Sentora.Mascot
import Sentora.Navigation
import Sentora.Scheduling
import Sentora.Settings

// The help window's content: a search in plain words over the help topics and, with nothing
// typed, every topic in five sections. A card's "Show me" takes the user to the control in the
// main window, "Open Settings" to the Settings window, "Learn more" to the online page.
Item {
    id: view

    required property HelpIndex help
    required property Navigation navigation
    required property Scheduler scheduler
    signal mainWindowRequested()
    signal settingsRequested()

    readonly property alias center: center

    implicitWidth: 720
    implicitHeight: 680

    HelpCenterState {
        id: center
        help: view.help
        navigation: view.navigation
        scheduler: view.scheduler
        onMainWindowRequested: view.mainWindowRequested()
        onSettingsRequested: view.settingsRequested()
        onUrlRequested: url => Qt.openUrlExternally(url)
    }
    Component.onCompleted: {
        center.appear()
        if (!KitEnvironment.snapshotMode) field.forceActiveFocus()
    }

    // A still picture's variants: "search" a question with answers, "nothing" one without.
    function showVariant(variant) {
        if (variant === "search") center.query = qsTr("stop my kids seeing adult sites")
        if (variant === "nothing") center.query = qsTr("xylophone lessons")
        center.searchNow()
    }

    Backdrop {
        anchors.fill: parent
        level: "home"
    }

    Column {
        id: header
        x: 20
        y: 20
        width: view.width - 40
        spacing: 14

        Row {
            spacing: 12
            MascotPicture {
                anchors.verticalCenter: parent.verticalCenter
                height: 52
                picture: "MascotHelp"
                shadowRadius: 8
                shadowOffset: 3
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Text {
                    text: qsTr("Vigila Help")
                    color: Theme.textPrimary
                    font: AppFont.font(17, 600)
                    Accessible.role: Accessible.Heading
                }
                Text {
                    text: qsTr("Ask in your own words. Vigila shows you where it is.")
                    color: Theme.textSecondary
                    font: AppFont.font(12)
                }
            }
        }
        GlowOutline {
            width: parent.width
            height: searchRow.implicitHeight + 22
            radius: 12
            active: field.activeFocus
            Row {
                id: searchRow
                x: 14
                y: 11
                width: parent.width - 28
                spacing: 10
                Symbol {
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: "magnifyingglass"
                    pointSize: 14
                    color: Theme.accentPale
                }
                TextField {
                    id: field
                    objectName: "searchField"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 14 * 1.2 - 10 - (clearButton.visible ? clearButton.width + 10 : 0)
                    padding: 0
                    background: null
                    text: center.query
                    onTextEdited: center.query = text
                    placeholderText: qsTr("e.g. “stop my kids seeing adult sites” or “cut the internet”")
                    placeholderTextColor: Theme.textTertiary
                    color: Theme.textPrimary
                    selectionColor: Theme.accent
                    font: AppFont.font(15)
                    Accessible.name: qsTr("Search Help")
                    onAccepted: center.submit()
                }
                Item {
                    id: clearButton
                    objectName: "clearSearch"
                    visible: center.clearShown
                    anchors.verticalCenter: parent.verticalCenter
                    width: 18
                    height: 18
                    Accessible.role: Accessible.Button
                    Accessible.name: qsTr("Clear search")
                    Accessible.onPressAction: center.clear()
                    Symbol {
                        anchors.centerIn: parent
                        symbol: "xmark.circle.fill"
                        pointSize: 13
                        color: Theme.textTertiary
                    }
                    TapHandler { onTapped: center.clear() }
                }
            }
        }
    }
    Rectangle {
        id: divider
        anchors.top: header.bottom
        anchors.topMargin: 20
        width: view.width
        height: 1
        color: Theme.hairline
    }

    Flickable {
        id: scroll
        objectName: "helpScroll"
        anchors.top: divider.bottom
        anchors.bottom: parent.bottom
        width: view.width
        clip: true
        contentWidth: width
        contentHeight: body.height + 40
        boundsBehavior: Flickable.StopAtBounds
        interactive: !KitEnvironment.snapshotMode
        ScrollBar.vertical: ScrollBar { policy: KitEnvironment.snapshotMode ? ScrollBar.AlwaysOff : ScrollBar.AlwaysOn }

        Item {
            id: body
            x: 20
            y: 20
            width: scroll.width - 40
            height: browse.visible ? browse.height : results.visible ? results.height : nothing.height

            // Every topic, in its section.
            Column {
                id: browse
                objectName: "browse"
                visible: center.view === "browse"
                width: parent.width
                spacing: 18
                Repeater {
                    model: center.sections
                    Column {
                        required property var modelData
                        width: browse.width
                        spacing: 8
                        Text {
                            text: modelData.title.toUpperCase()
                            color: Theme.textTertiary
                            font.family: AppFont.font(12, 600).family
                            font.pointSize: AppFont.font(12, 600).pointSize
                            font.weight: Font.DemiBold
                            font.letterSpacing: 0.8
                        }
                        Grid {
                            id: grid
                            readonly property int columnsFitting: Math.max(1, Math.floor((width + 10) / (280 + 10)))
                            width: parent.width
                            columns: columnsFitting
                            spacing: 10
                            Repeater {
                                model: modelData.topics
                                HelpTopicCard {
                                    required property var modelData
                                    width: (grid.width - 10 * (grid.columns - 1)) / grid.columns
                                    topic: modelData
                                    compact: true
                                    onShowRequested: id => center.show(id)
                                    onLearnRequested: id => center.learn(id)
                                }
                            }
                        }
                    }
                }
            }
            // The answers to the question, best first.
            Column {
                id: results
                objectName: "results"
                visible: center.view === "results"
                width: parent.width
                spacing: 10
                Repeater {
                    model: results.visible ? center.results : []
                    HelpTopicCard {
                        required property var modelData
                        width: results.width
                        topic: modelData
                        onShowRequested: id => center.show(id)
                        onLearnRequested: id => center.learn(id)
                    }
                }
            }
            Column {
                id: nothing
                objectName: "nothingFound"
                visible: center.view === "nothing"
                width: parent.width
                topPadding: 8
                spacing: 8
                Text {
                    width: parent.width
                    text: center.nothingFound
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Theme.textPrimary
                    font: AppFont.font(14, 500)
                }
                Text {
                    width: parent.width
                    text: qsTr("Try other words, or describe what you want to do: “block a website”, “see devices on my Wi-Fi”.")
                    wrapMode: Text.Wrap
                    color: Theme.textSecondary
                    font: AppFont.font(12)
                }
                Text {
                    objectName: "onlineDocs"
                    text: qsTr("Search the online docs")
                    color: Theme.accentPale
                    font: AppFont.font(12)
                    Accessible.role: Accessible.Link
                    Accessible.onPressAction: Qt.openUrlExternally(center.docsHome)
                    TapHandler { onTapped: Qt.openUrlExternally(center.docsHome) }
                    HoverHandler { cursorShape: Qt.PointingHandCursor }
                }
            }
        }
    }
}
