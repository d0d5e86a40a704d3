import QtQuick
import QtQuick.Controls
import Sentora.Kit
import Sentora.MainWindow
import Sentora.Shell

// The main window's content: the sidebar column (brand, page navigation, protection card) and
// the detail pane with the page on screen. Pages join by their place in sidebar order in
// `pageViews`; every page has a view there or in `ownPageViews`.
Item {
    id: content

    required property AppModel model
    property bool snapshot: false
    // The first page, by its position in sidebar order.
    property int startPage: 0
    // Whether the window can be seen: no page view exists while it cannot.
    property bool windowVisible: true
    // The views of pages that the window adds, by their position in sidebar order: components,
    // or the addresses of files, which are loaded only when their page is shown and given
    // `pageProperties` as they are made.
    property var pageViews: ({})
    property var pageProperties: ({})
    // The pages the content holds itself, whatever the window adds: 8, Setup.
    readonly property var ownPageViews: ({8: Qt.resolvedUrl("ContentViewSetup.qml").toString()})

    readonly property MainWindowState mainState: windowState
    readonly property bool reduceMotion: KitEnvironment.reduceMotion
    // The window's fill round the pane, on its three free sides.
    readonly property real paneInset: 8

    signal welcomeRequested()

    onWindowVisibleChanged: pages.show(false)

    function openModePicker() { card.openModePicker() }
    function openHelpCard(page, topic) { nav.openHelpCard(page, topic) }

    MainWindowState {
        id: windowState
        navigation: content.model.navigation
        firewall: content.model.firewall
        connections: content.model.connections
        rules: content.model.rules
        scheduler: content.model.scheduler
        snapshot: content.snapshot
        startPage: content.startPage
        reduceMotion: content.reduceMotion
        onWelcomeRequested: content.welcomeRequested()
        onStartRequested: content.model.startAfterFirstFrame(content.Window.window)
    }

    // The window's fill lies only where the pane does not: the pane's backdrop is opaque to its
    // corners, and the renderer shades every item in full (no depth test), so a fill beneath the
    // pane would cost a window's worth of pixels every frame for nothing.
    Rectangle {
        width: sidebar.width
        height: parent.height
        color: Theme.windowFill
    }
    Rectangle {
        anchors.fill: pane
        anchors.margins: -content.paneInset
        color: "transparent"
        border.width: content.paneInset
        border.color: Theme.windowFill
    }

    // Brand, pages and, at the foot, the protection card; the pages scroll when the window is
    // too short for them.
    Item {
        id: sidebar
        width: 248
        anchors.top: parent.top
        anchors.bottom: parent.bottom

        Row {
            id: brand
            leftPadding: 20
            topPadding: 40
            bottomPadding: 20
            spacing: 10
            Accessible.role: Accessible.StaticText
            Accessible.name: "Vigila"

            Item {
                anchors.verticalCenter: parent.verticalCenter
                width: 26
                height: 26
                GlowPicture {
                    x: -margin
                    y: -margin
                    width: parent.width + 2 * margin
                    height: parent.height + 2 * margin
                    source: "qrc:/qt/qml/Sentora/Resources/sentora.svg"
                    glowColor: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.6)
                    glowRadius: 6
                    effects: !KitEnvironment.plainGlass
                }
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "Vigila"
                font: AppFont.stencil(19)
                color: Theme.textPrimary
            }
        }

        Flickable {
            id: navScroll
            anchors.top: brand.bottom
            width: parent.width
            height: Math.max(0, Math.min(nav.implicitHeight, card.y - brand.height - 8))
            contentHeight: nav.implicitHeight
            interactive: !content.snapshot
            clip: true
            boundsBehavior: Flickable.StopAtBounds

            SidebarNav {
                id: nav
                width: parent.width
                mainState: windowState
            }
            // On a low window the pages do not all fit above the protection card: a bar that
            // stays shows that the list scrolls, and a fade that more rows wait below.
            ScrollBar.vertical: ScrollBar {
                objectName: "sidebarScrollBar"
                policy: navScroll.contentHeight > navScroll.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
                width: 6
            }
        }
        Rectangle {
            anchors.bottom: navScroll.bottom
            width: navScroll.width
            height: 24
            visible: !navScroll.atYEnd
            gradient: Gradient {
                GradientStop { position: 0; color: "transparent" }
                GradientStop { position: 1; color: Theme.windowFill }
            }
        }

        ProtectionCard {
            id: card
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 12
            firewall: content.model.firewall
            connections: content.model.connections
            rules: content.model.rules
            snapshot: content.snapshot
        }
    }

    Rectangle {
        id: pane
        anchors.left: sidebar.right
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.topMargin: content.paneInset
        anchors.bottomMargin: content.paneInset
        anchors.rightMargin: content.paneInset
        radius: 24
        // Nothing of a fill would show: the backdrop covers the pane to its rounded corners.
        color: "transparent"
        clip: true

        // The security mode's backdrop, red while the kill switch cuts the internet, cut to the
        // pane's rounded corners.
        ModePanelBackground {
            level: windowState.securityLevel
            killSwitch: windowState.killSwitch
            radius: pane.radius
            surround: Theme.windowFill
        }

        // One page view at a time, made afresh on every switch and only while the window can be
        // seen. A switch fades the new page in from 8 points below while the old one fades out
        // downwards; under Reduce Motion an animated switch (Home's links) only cross-fades.
        StackView {
            id: pages
            objectName: "pages"
            anchors.fill: parent

            function show(animate) {
                if (!content.windowVisible) {
                    clear(StackView.Immediate)
                    return
                }
                const added = content.pageViews[windowState.page]
                const view = added || content.ownPageViews[windowState.page]
                if (!view) {
                    console.error("no view for page", windowState.page)
                    return
                }
                const properties = typeof view !== "string" ? {} : added ? content.pageProperties : {content: content}
                if (depth === 0)
                    push(view, properties, StackView.Immediate)
                else
                    replace(null, view, properties, animate ? StackView.Transition : StackView.Immediate)
            }

            replaceEnter: Transition {
                ParallelAnimation {
                    NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 250; easing.type: Easing.OutCubic }
                    NumberAnimation { property: "y"; from: content.reduceMotion ? 0 : 8; to: 0; duration: 250; easing.type: Easing.OutCubic }
                }
            }
            replaceExit: Transition {
                ParallelAnimation {
                    NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 250; easing.type: Easing.OutCubic }
                    NumberAnimation { property: "y"; from: 0; to: content.reduceMotion ? 0 : 8; duration: 250; easing.type: Easing.OutCubic }
                }
            }

            Connections {
                target: windowState
                function onPageChanged() { pages.show(windowState.animated) }
            }
            Component.onCompleted: show(false)
        }

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: "transparent"
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.06)
        }
    }

    // The model's alert, shown as stored; however it is dismissed, the model's alert is cleared.
    Dialog {
        id: alert
        title: "Sentora"
        modal: true
        anchors.centerIn: parent
        width: Math.min(420, content.width - 80)
        standardButtons: Dialog.Ok
        visible: content.model.navigation.alert.length > 0
        onClosed: windowState.dismissAlert()

        Label {
            width: alert.availableWidth
            text: content.model.navigation.alert
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
        }
    }

    Component.onCompleted: windowState.contentAppeared()
    Component.onDestruction: windowState.contentDisappeared()
}
