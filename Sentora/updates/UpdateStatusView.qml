import QtQuick
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects
import Sentora.Kit
import Sentora.Scheduling
import Sentora.Settings
import Sentora.Updates

// The update status chip: the updates mascot, the badge of the updater's state, its sentence
// (with a band of light sweeping across it while a check runs), a progress bar while a release
// downloads and, when asked for, the check button.
RowLayout {
    id: chip

    required property AppUpdater updater
    required property Scheduler scheduler
    property bool showsButton: true
    property bool reduceMotion: KitEnvironment.reduceMotion
    readonly property UpdateStatusState view: look
    // Every change of the updater's state moves the chip with one spring: colours, the sentence's
    // cross-fade, the badge's glyph and the progress bar coming and going. A still picture shows
    // each state at rest.
    readonly property bool springs: !KitEnvironment.snapshotMode
    readonly property int springDuration: Motion.springDuration(0.45, 0.75)
    readonly property var spring: Motion.spring(0.45, 0.75)

    spacing: 12

    UpdateStatusState {
        id: look
        updater: chip.updater
        scheduler: chip.scheduler
        reduceMotion: chip.reduceMotion
    }

    Item {
        Layout.alignment: Qt.AlignVCenter
        implicitWidth: 48
        implicitHeight: 48
        Accessible.ignored: true
        Image {
            id: mascot
            objectName: "updatesMascot"
            anchors.fill: parent
            sourceSize: Qt.size(96, 96)
            fillMode: Image.PreserveAspectFit
            smooth: true
            mipmap: true
            source: "image://mascot/" + look.mascot
            visible: KitEnvironment.plainGlass
        }
        DropShadow {
            visible: !KitEnvironment.plainGlass
            anchors.fill: mascot
            source: mascot
            cached: true
            verticalOffset: 3
            radius: 8
            samples: 17
            color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.45)
        }
    }

    UpdateBadge {
        Layout.alignment: Qt.AlignVCenter
        view: look
        springs: chip.springs
        springDuration: chip.springDuration
        spring: chip.spring
    }

    ColumnLayout {
        id: column
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignVCenter
        spacing: 5

        Item {
            id: sentenceBox
            Layout.fillWidth: true
            // A layout ignores a size its own pass changes: the sentence re-wraps as the row gets
            // its width, so its height is handed back after that pass.
            Layout.preferredHeight: 0
            implicitHeight: sentence.implicitHeight
            onImplicitHeightChanged: Qt.callLater(() => sentenceBox.Layout.preferredHeight = sentenceBox.implicitHeight)
            Component.onCompleted: Layout.preferredHeight = implicitHeight
            Text {
                id: sentence
                objectName: "updateSentence"
                width: parent.width
                text: look.sentence
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: AppFont.font(12)
                color: look.sentenceColor
                Behavior on color {
                    enabled: chip.springs
                    ColorAnimation { duration: chip.springDuration; easing: chip.spring }
                }
                onTextChanged: if (chip.springs) fadeIn.restart()
                NumberAnimation on opacity {
                    id: fadeIn
                    running: false
                    from: 0
                    to: 1
                    duration: chip.springDuration
                    easing: chip.spring
                }
            }
            // The band of light, as wide as half the text, masked by the letters.
            Item {
                id: band
                anchors.fill: sentence
                visible: false
                property real phase: KitEnvironment.snapshotMode ? 0 : -1
                Rectangle {
                    width: sentence.contentWidth / 2
                    height: parent.height
                    x: (sentence.contentWidth - width) / 2 + band.phase * sentence.contentWidth * 1.5
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0; color: "transparent" }
                        GradientStop { position: 0.5; color: Qt.rgba(1, 1, 1, 0.55) }
                        GradientStop { position: 1; color: "transparent" }
                    }
                }
                NumberAnimation on phase {
                    running: look.shimmer && !KitEnvironment.snapshotMode
                    loops: Animation.Infinite
                    from: -1
                    to: 1
                    duration: 1100
                }
            }
            OpacityMask {
                objectName: "shimmer"
                visible: look.shimmer
                anchors.fill: sentence
                source: band
                maskSource: sentence
            }
        }
        Rectangle {
            objectName: "downloadProgress"
            // Grows in from nothing (and the column's gap with it) rather than jumping in.
            property real appearance: look.progressShown ? 1 : 0
            Behavior on appearance {
                enabled: chip.springs
                NumberAnimation { duration: chip.springDuration; easing: chip.spring }
            }
            visible: appearance > 0.001
            opacity: Math.min(1, appearance)
            Layout.fillWidth: true
            Layout.maximumWidth: 220
            Layout.topMargin: -column.spacing * (1 - Math.min(1, appearance))
            implicitHeight: 4 * Math.max(0, appearance)
            radius: 2
            color: Qt.rgba(1, 1, 1, 0.12)
            Accessible.role: Accessible.ProgressBar
            Rectangle {
                width: parent.width * Math.max(0, Math.min(1, look.fraction))
                height: parent.height
                radius: parent.radius
                color: Theme.accent
            }
        }
    }

    ActionButton {
        objectName: "checkForUpdates"
        visible: chip.showsButton
        Layout.alignment: Qt.AlignVCenter
        primary: false
        compact: true
        busy: look.checking
        enabled: look.buttonEnabled
        text: look.buttonTitle
        onClicked: look.check()
    }
}
