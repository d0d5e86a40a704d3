import QtQuick
import QtQuick.Controls
import Sentora.Kit
import Sentora.Setup
import Sentora.Shell

// Every look of a set-up step card, for a still picture: waiting with its instructions open,
// to do, failed, and done (which offers nothing more, even asked to show how).
ApplicationWindow {
    id: window

    required property AppModel model
    required property AppCommands commands
    property bool snapshot: true

    width: 760
    height: 1080
    color: "#141019"

    AppFontRoot {
        anchors.fill: parent
        content: Item {
            Column {
                x: 32
                y: 24
                width: window.width - 64
                spacing: 16

                SetupStepCard {
                    width: parent.width
                    stepState: GuidedSetup.Waiting
                    symbol: "eye"
                    title: qsTr("Allow Vigila to see connections")
                    sentence: qsTr("Starting the Sentora filter service lets Vigila see which app connects where.")
                    showHow: true
                    action: ActionButton { text: qsTr("Start Filter Service") }
                    how: Column {
                        spacing: 14
                        SetupInstruction { width: parent.width; n: 1; text: qsTr("Click <b>Start Filter Service</b>.") }
                        PathCrumbs {
                            width: parent.width
                            items: [
                                { title: "Sentora", symbol: "shield.lefthalf.filled" },
                                { title: "systemd", symbol: "gearshape" },
                                { title: "tolva-filter.service", symbol: "network" }
                            ]
                        }
                        PasswordDialogMock {}
                    }
                }
                SetupStepCard {
                    width: parent.width
                    stepState: GuidedSetup.ToDo
                    symbol: "folder"
                    title: qsTr("Run the installed Vigila")
                    sentence: qsTr("The filter only answers the Vigila installed in /usr. This copy runs from somewhere else.")
                }
                SetupStepCard {
                    width: parent.width
                    stepState: GuidedSetup.Failed
                    symbol: "shield.lefthalf.filled"
                    title: qsTr("Turn on protection")
                    sentence: qsTr("One click turns the filter on. From then on Vigila asks before an unknown app connects.")
                    failure: "cannot turn the filter on: the firewall's rules are held by another program"
                    showHow: true
                    action: ActionButton { text: qsTr("Turn On") }
                    how: Column {
                        spacing: 14
                        SetupInstruction { width: parent.width; n: 1; text: qsTr("Click <b>Turn On</b>.") }
                        ToggleMock { width: parent.width; label: "Sentora Filter"; subtitle: qsTr("Network filter") }
                    }
                }
                SetupStepCard {
                    width: parent.width
                    stepState: GuidedSetup.Done
                    symbol: "eye"
                    title: qsTr("Allow Vigila to see connections")
                    sentence: qsTr("Done. Vigila can see which app connects where.")
                    showHow: true
                    action: ActionButton { text: qsTr("Start Filter Service") }
                }
            }
        }
    }
}
