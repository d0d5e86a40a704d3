import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sentora.Firewall
import Sentora.Kit
import Sentora.Mascot
import Sentora.Rules
import Sentora.Scheduling
import Sentora.Setup

// The guided set-up: in the welcome window first a welcome panel, then the three steps with a
// progress card, "Good to know" and the footer that finishes the guide. Embedded as the main
// window's Setup page it starts at the steps and closes nothing.
Item {
    id: view

    required property Firewall firewall
    required property RuleStore rules
    required property Scheduler scheduler
    property bool embedded: false
    property bool snapshot: false
    // Asks the welcome window to close, once the guide is finished there.
    signal dismissRequested()

    readonly property color lightViolet: Qt.rgba(167 / 255, 139 / 255, 250 / 255, 1)

    implicitWidth: embedded ? 600 : 720
    implicitHeight: embedded ? 520 : 600

    GuidedSetup {
        id: guide
        firewall: view.firewall
        rules: view.rules
        scheduler: view.scheduler
        embedded: view.embedded
        snapshot: view.snapshot
        onDismissRequested: view.dismissRequested()
    }

    // The guide watches the machine only while it is on screen: not while its window is
    // minimised or unmapped either, where each look would wake the program for nothing.
    readonly property bool onScreen: visible && (visibility.windowVisible || snapshot)
    onOnScreenChanged: onScreen ? guide.appeared() : guide.disappeared()
    Component.onCompleted: if (onScreen) guide.appeared()
    Component.onDestruction: guide.disappeared()
    WindowVisibilityReader { id: visibility }

    // In its own window the guide stands on the security mode's backdrop; embedded, the main
    // window's pane already draws it.
    ModePanelBackground {
        visible: !view.embedded
        level: view.firewall.securityLevel
        killSwitch: view.firewall.killSwitch
    }

    SetupWelcome {
        objectName: "welcomePanel"
        anchors.fill: parent
        visible: opacity > 0
        opacity: guide.showWelcome ? 1 : 0
        Behavior on opacity {
            enabled: !KitEnvironment.reduceMotion && !KitEnvironment.snapshotMode
            NumberAnimation { duration: 250; easing.type: Easing.OutQuad }
        }
        onStart: guide.getStarted()
    }

    PageScroll {
        id: scroll
        objectName: "stepsScroll"
        anchors.fill: parent
        visible: opacity > 0
        opacity: guide.showWelcome ? 0 : 1
        Behavior on opacity {
            enabled: !KitEnvironment.reduceMotion && !KitEnvironment.snapshotMode
            NumberAnimation { duration: 250; easing.type: Easing.OutQuad }
        }

        // The column's margins belong to the scrolled height.
        Item {
            width: scroll.width
            height: steps.y + steps.implicitHeight + 32

            Column {
                id: steps
                objectName: "stepsColumn"
                width: Math.min(820, scroll.width - 64)
                x: (scroll.width - width) / 2
                y: view.embedded ? 24 : 40
                spacing: 16

                Row {
                    objectName: "header"
                    spacing: 12
                    bottomPadding: 8

                    MascotPicture {
                        anchors.verticalCenter: parent.verticalCenter
                        height: 60
                        picture: "MascotSetup"
                    }
                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 4
                        Text {
                            text: view.embedded ? qsTr("Setup") : qsTr("Let's protect your computer")
                            color: "white"
                            font: AppFont.font(28, 600)
                        }
                        Text {
                            width: Math.min(implicitWidth, steps.width - 72)
                            wrapMode: Text.Wrap
                            text: qsTr("Your system asks you to approve Vigila once. Here's exactly where to click.")
                            color: Qt.rgba(1, 1, 1, 0.65)
                            font: AppFont.font(14)
                        }
                    }
                }

                SetupProgressCard {
                    id: progressCard
                    width: parent.width
                    complete: guide.complete
                    fraction: guide.progressFraction
                    title: guide.progressTitle
                    detail: guide.progressDetail
                }

                SetupStepCard {
                    id: locationCard
                    objectName: "locationCard"
                    width: parent.width
                    stepState: guide.locationState
                    symbol: "folder"
                    title: qsTr("Run the installed Vigila")
                    sentence: guide.locationSentence
                    showHow: guide.expandedStep === GuidedSetup.Location
                    onShowHowRequested: open => guide.setShowHow(GuidedSetup.Location, open)
                    action: null
                    how: Column {
                        spacing: 14
                        PathCrumbs {
                            width: parent.width
                            items: [
                                { title: qsTr("Applications menu"), symbol: "square.grid.3x3" },
                                { title: qsTr("Sentora"), symbol: "shield.lefthalf.filled" }
                            ]
                        }
                        Text {
                            width: parent.width
                            wrapMode: Text.Wrap
                            text: qsTr("Install Sentora from its package, then open it from your applications menu. Nothing else changes.")
                            color: Qt.rgba(1, 1, 1, 0.65)
                            font: AppFont.font(12)
                        }
                        Column {
                            width: parent.width
                            spacing: 4
                            Text {
                                id: detailsToggle
                                property bool open: false
                                text: (open ? "▾ " : "▸ ") + qsTr("Details")
                                color: Qt.rgba(1, 1, 1, 0.65)
                                font: AppFont.font(12)
                                MouseArea {
                                    anchors.fill: parent
                                    onClicked: detailsToggle.open = !detailsToggle.open
                                }
                            }
                            TextEdit {
                                visible: detailsToggle.open
                                width: parent.width
                                readOnly: true
                                selectByMouse: true
                                wrapMode: Text.WrapAnywhere
                                textFormat: TextEdit.PlainText
                                text: qsTr("Running from %1").arg(guide.programFolder)
                                color: Qt.rgba(1, 1, 1, 0.55)
                                font.family: "monospace"
                                font.pixelSize: 12
                            }
                        }
                    }
                }

                SetupStepCard {
                    id: extensionCard
                    objectName: "extensionCard"
                    width: parent.width
                    stepState: guide.extensionState
                    symbol: "eye"
                    title: qsTr("Allow Vigila to see connections")
                    sentence: guide.extensionSentence
                    failure: guide.extensionFailure
                    showHow: guide.expandedStep === GuidedSetup.ExtensionStep
                    onShowHowRequested: open => guide.setShowHow(GuidedSetup.ExtensionStep, open)
                    action: ActionButton {
                        objectName: "startService"
                        text: qsTr("Start Filter Service")
                        primary: true
                        onClicked: guide.startFilterService()
                    }
                    how: Column {
                        spacing: 14
                        SetupInstruction {
                            width: parent.width
                            n: 1
                            text: qsTr("Click <b>Start Filter Service</b>. Sentora's filter runs as a system service.")
                        }
                        SetupInstruction {
                            width: parent.width
                            n: 2
                            text: qsTr("Your system asks for your password to start it. That's expected.")
                        }
                        PasswordDialogMock {}
                        SetupInstruction {
                            width: parent.width
                            n: 3
                            text: qsTr("Type your password and click <b>Authenticate</b>.")
                        }
                        Row {
                            spacing: 8
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: qsTr("No password window?")
                                color: Qt.rgba(1, 1, 1, 0.55)
                                font: AppFont.font(12)
                            }
                            ActionButton {
                                text: qsTr("Start Again")
                                primary: false
                                compact: true
                                onClicked: guide.startFilterService()
                            }
                        }
                    }
                }

                SetupStepCard {
                    id: filterCard
                    objectName: "filterCard"
                    width: parent.width
                    stepState: guide.filterState
                    symbol: "shield.lefthalf.filled"
                    title: qsTr("Turn on protection")
                    sentence: guide.filterSentence
                    failure: guide.filterFailure
                    showHow: guide.expandedStep === GuidedSetup.Filter
                    onShowHowRequested: open => guide.setShowHow(GuidedSetup.Filter, open)
                    action: ActionButton {
                        objectName: "turnOn"
                        text: qsTr("Turn On")
                        primary: true
                        enabled: guide.turnOnEnabled
                        hoverEnabled: true
                        ToolTip.visible: !enabled && hovered
                        ToolTip.text: qsTr("Finish the step above first.")
                        onClicked: guide.turnOn()
                    }
                    how: Column {
                        spacing: 14
                        SetupInstruction {
                            width: parent.width
                            n: 1
                            text: qsTr("Click <b>Turn On</b>.")
                        }
                        SetupInstruction {
                            width: parent.width
                            n: 2
                            text: qsTr("The filter adds its rules to your system's firewall. Sentora's switch then shows it on:")
                        }
                        ToggleMock {
                            width: parent.width
                            label: "Sentora Filter"
                            subtitle: qsTr("Network filter")
                        }
                        Text {
                            width: parent.width
                            wrapMode: Text.Wrap
                            text: qsTr("Turned it off later? Turn it on again from the sidebar or the tray icon.")
                            color: Qt.rgba(1, 1, 1, 0.55)
                            font: AppFont.font(12)
                        }
                    }
                }

                Column {
                    id: goodToKnow
                    objectName: "goodToKnow"
                    visible: guide.showGoodToKnow
                    width: parent.width
                    spacing: 12

                    Text {
                        topPadding: 8
                        text: qsTr("Good to know")
                        color: "white"
                        font: AppFont.font(17, 600)
                    }
                    GridLayout {
                        width: parent.width
                        columns: 2
                        columnSpacing: 14
                        rowSpacing: 14

                        Repeater {
                            model: [
                                { symbol: "rectangle.on.rectangle", title: qsTr("Vigila asks first"), text: qsTr("When an unknown app goes online, a small window asks you. ⏎ allows, Ctrl+⌫ blocks."), tint: view.lightViolet },
                                { symbol: "power", title: qsTr("One switch"), text: qsTr("Turn protection off and on from the sidebar or the tray icon."), tint: view.lightViolet },
                                { symbol: "bolt.slash", title: qsTr("Kill switch"), text: qsTr("Cuts all internet at once. Your home network keeps working."), tint: Qt.rgba(1, 77 / 255, 109 / 255, 1) },
                                { symbol: "globe.europe.africa", title: qsTr("World map"), text: qsTr("See where each app connects. Click a dot for details and quick rules."), tint: view.lightViolet }
                            ]
                            FeatureCard {
                                required property var modelData
                                symbol: modelData.symbol
                                title: modelData.title
                                text: modelData.text
                                tint: modelData.tint
                                Layout.fillWidth: true
                                Layout.preferredWidth: 1
                                Layout.minimumWidth: 10
                                Layout.fillHeight: true
                            }
                        }
                    }
                }

                RowLayout {
                    objectName: "footer"
                    visible: guide.showFooter
                    width: parent.width
                    spacing: 12

                    Text {
                        visible: !guide.complete
                        topPadding: 8
                        text: qsTr("You can finish later from Setup.")
                        color: Qt.rgba(1, 1, 1, 0.55)
                        font: AppFont.font(12)
                    }
                    Item { Layout.fillWidth: true }
                    ActionButton {
                        objectName: "finish"
                        Layout.topMargin: 8
                        text: guide.finishLabel
                        primary: guide.complete
                        onClicked: guide.finish()
                    }
                }

                // The cards arrive in turn when the steps come on screen, not while the welcome
                // panel still covers them. Hidden, the loader takes no place in the column.
                Loader {
                    visible: false
                    active: !guide.showWelcome
                    sourceComponent: Item {
                        Staggered { index: 0; target: progressCard }
                        Staggered { index: 1; target: locationCard }
                        Staggered { index: 2; target: extensionCard }
                        Staggered { index: 3; target: filterCard }
                        Staggered { index: 4; target: goodToKnow }
                    }
                }
            }
        }
    }

    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: scroll.visible && guide.showFooter
        onActivated: guide.finish()
    }
}
