import QtQuick
import QtQuick.Controls
import Sentora.Kit
import Sentora.Parental
import Sentora.Protection
import Sentora.Scheduling

// "What are you doing?": the four activity profiles; a tap asks for how long and starts a
// session, a tap on the running one stops it. The running session shows at the top.
GlassCard {
    id: card

    required property ActivityManager activity
    required property Scheduler scheduler
    property string choosing: ""

    ActivityProfilesState {
        id: view
        activity: card.activity
        scheduler: card.scheduler
    }
    readonly property int columns: Math.max(1, Math.floor((width - 32 + 12) / (190 + 12)))

    icon: "figure.mind.and.body"
    palette: IconPalettes.violet
    title: qsTr("What are you doing?")
    subtitle: qsTr("Tell Vigila, or type it in Ask Vigila: \u201CI'm doing homework until 6pm\u201D. It blocks what distracts you and puts everything back when you're done.")
    // Each showing looks again for the do-not-disturb programs.
    Component.onCompleted: view.refresh()
    onVisibleChanged: if (visible) view.refresh()

    // Still pictures: "duration" shows the dialog for the first profile.
    function showDuration(profile) {
        card.choosing = profile
        durations.open()
    }

    Rectangle {
        id: sessionRow
        objectName: "activitySession"
        visible: view.session.title !== undefined
        width: parent.width
        height: 58
        radius: 14
        color: visible ? Qt.rgba(view.session.tint.r, view.session.tint.g, view.session.tint.b, 0.12) : "transparent"
        border.width: 1
        border.color: visible ? Qt.rgba(view.session.tint.r, view.session.tint.g, view.session.tint.b, 0.35) : "transparent"
        Row {
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 24
            spacing: 12
            GlassIcon {
                anchors.verticalCenter: parent.verticalCenter
                symbol: view.session.symbol || ""
                size: 30
                tint: view.session.tint || Theme.accent
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 30 - stopButton.width - 24
                spacing: 2
                Text { text: view.session.title || ""; color: Theme.textPrimary; font: AppFont.font(14, 500) }
                Text { text: view.session.endLine || ""; color: Theme.textSecondary; font: AppFont.font(12) }
            }
            ActionButton {
                id: stopButton
                anchors.verticalCenter: parent.verticalCenter
                primary: false
                compact: true
                text: qsTr("Stop")
                onClicked: view.stop()
            }
        }
    }

    Grid {
        id: grid
        width: parent.width
        columns: card.columns
        columnSpacing: 12
        rowSpacing: 12
        Repeater {
            model: view.profiles
            SecurityModeTile {
                required property var modelData
                objectName: "activity-" + modelData.profile
                width: (grid.width - (grid.columns - 1) * grid.columnSpacing) / grid.columns
                symbol: modelData.symbol
                title: modelData.title
                text: modelData.text
                tint: modelData.tint
                selected: modelData.selected
                onActivated: if (view.tap(modelData.profile)) card.showDuration(modelData.profile)
            }
        }
    }

    Row {
        visible: view.hintShown
        width: parent.width
        spacing: 12
        Symbol { symbol: "moon.stars"; pointSize: 13; color: Theme.accentPale; Accessible.ignored: true }
        Text {
            width: parent.width - 24 - shortcuts.width - 12
            text: qsTr("To let Focus and Work switch on the desktop's Do Not Disturb, put two programs named \u201CVigila Focus On\u201D and \u201CVigila Focus Off\u201D in Vigila's focus folder, each turning it on or off. Vigila runs them for you.")
            wrapMode: Text.Wrap
            color: Theme.textTertiary
            font: AppFont.font(12)
        }
        ActionButton {
            id: shortcuts
            primary: false
            compact: true
            text: qsTr("Open the Focus Folder")
            onClicked: view.openShortcuts()
        }
    }

    Dialog {
        id: durations
        objectName: "durationDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        padding: 20
        width: 340
        onClosed: card.choosing = ""
        background: Rectangle {
            radius: 14
            color: Theme.surfaceRaised
            border.width: 1
            border.color: Theme.stroke
        }
        contentItem: Column {
            spacing: 10
            Text {
                width: parent.width
                text: view.dialogTitle(card.choosing)
                wrapMode: Text.Wrap
                color: Theme.textPrimary
                font: AppFont.font(16, 600)
            }
            Text {
                width: parent.width
                text: view.dialogMessage(card.choosing)
                wrapMode: Text.Wrap
                color: Theme.textSecondary
                font: AppFont.font(12)
            }
            Repeater {
                model: [{"title": qsTr("For 1 hour"), "seconds": 3600}, {"title": qsTr("For 2 hours"), "seconds": 7200},
                        {"title": qsTr("For 4 hours"), "seconds": 14400}, {"title": qsTr("Until I stop it"), "seconds": 0}]
                ActionButton {
                    required property var modelData
                    width: parent.width
                    primary: modelData.seconds === 3600
                    text: modelData.title
                    onClicked: {
                        const profile = card.choosing
                        durations.close()
                        view.startFor(profile, modelData.seconds)
                    }
                }
            }
            ActionButton {
                width: parent.width
                primary: false
                text: qsTr("Cancel")
                onClicked: durations.close()
            }
        }
    }
}
