import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sentora.Kit
import Sentora.MainWindow
import Sentora.Shell
import Sentora.Updates

// The about window: the mascot, the product's name and version, its purpose, the update
// status, the privacy promise, the credits of the data it ships and the maker.
ApplicationWindow {
    id: window

    required property AppModel model
    required property AppCommands commands
    property bool snapshot: false

    title: qsTr("About Sentora")
    width: 400
    height: stack.implicitHeight
    minimumWidth: width
    maximumWidth: width
    minimumHeight: height
    maximumHeight: height
    color: Theme.windowFill

    // An info card: a tinted symbol on a disc beside a column of text.
    component InfoCard: GlassSurface {
        id: card
        property string symbol
        property color tint
        default property alias lines: column.data

        radius: 14
        Layout.fillWidth: true
        implicitHeight: row.implicitHeight + 24

        RowLayout {
            id: row
            anchors.fill: parent
            anchors.margins: 12
            spacing: 12

            Rectangle {
                Layout.alignment: Qt.AlignTop
                implicitWidth: 30
                implicitHeight: 30
                radius: 15
                color: Qt.rgba(card.tint.r, card.tint.g, card.tint.b, 0.16)
                Accessible.ignored: true
                Symbol {
                    anchors.centerIn: parent
                    symbol: card.symbol
                    pointSize: 15
                    color: card.tint
                }
            }
            ColumnLayout {
                id: column
                Layout.fillWidth: true
                spacing: 4
            }
        }
    }

    SheetGradient {}

    ColumnLayout {
        id: stack
        width: parent.width
        spacing: 16

        Item { implicitHeight: 24 + 8 }
        MascotOrb {
            Layout.alignment: Qt.AlignHCenter
            size: 118
            image: "qrc:/qt/qml/Sentora/Resources/sentora.svg"
        }
        ColumnLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 6
            Text {
                Layout.alignment: Qt.AlignHCenter
                text: "Vigila"
                font: AppFont.stencil(34)
                color: Theme.textPrimary
            }
            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                implicitWidth: version.implicitWidth + 20
                implicitHeight: version.implicitHeight + 8
                radius: height / 2
                color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.22)
                border.width: 1
                border.color: Qt.rgba(Theme.accentSoft.r, Theme.accentSoft.g, Theme.accentSoft.b, 0.35)
                Text {
                    id: version
                    anchors.centerIn: parent
                    text: qsTr("Version %1").arg(window.commands ? window.commands.versionText : "")
                    font: AppFont.font(12)
                    color: Theme.accentPale
                }
            }
        }
        Text {
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            text: qsTr("See which apps talk to which servers and decide who may connect.")
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font: AppFont.font(14)
            color: Theme.textSecondary
        }
        ColumnLayout {
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            spacing: 16

            // The update checker's status; while a newer release is on offer, that release
            // with its own download button, and the status without its check button.
            GlassSurface {
                id: updateSection
                objectName: "updateSection"
                radius: 14
                Layout.fillWidth: true
                implicitHeight: updateColumn.implicitHeight + 24

                UpdatesState {
                    id: offer
                    updater: window.model.updater
                }

                ColumnLayout {
                    id: updateColumn
                    anchors.fill: parent
                    anchors.margins: 12
                    spacing: 8

                    UpdateStatusView {
                        objectName: "updateStatus"
                        Layout.fillWidth: true
                        updater: window.model.updater
                        scheduler: window.model.scheduler
                        showsButton: !offer.releaseShown
                    }
                    Text {
                        visible: offer.releaseShown
                        Layout.fillWidth: true
                        text: offer.headline
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: AppFont.font(14, 500)
                        color: Theme.textPrimary
                    }
                    Text {
                        visible: offer.releaseShown && offer.notes.length > 0
                        Layout.fillWidth: true
                        text: offer.notes
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: AppFont.font(12)
                        color: Theme.textSecondary
                    }
                    ActionButton {
                        objectName: "downloadRelease"
                        visible: offer.releaseShown
                        compact: true
                        text: qsTr("Download and Open")
                        onClicked: offer.download()
                    }
                }
            }

            InfoCard {
                symbol: "lock.shield.fill"
                tint: Theme.success
                Text {
                    text: qsTr("Private by design")
                    font: AppFont.font(14, 500)
                    color: Theme.textPrimary
                }
                Text {
                    Layout.fillWidth: true
                    text: qsTr("Vigila sends no telemetry. It only goes online on its own for what you turn on in Settings: updates, threat lists, company logos and the AI model.")
                    wrapMode: Text.Wrap
                    font: AppFont.font(12)
                    color: Theme.textSecondary
                }
            }
            InfoCard {
                symbol: "globe.europe.africa.fill"
                tint: Theme.accentSoft
                Text {
                    text: qsTr("Credits")
                    font: AppFont.font(14, 500)
                    color: Theme.textPrimary
                }
                // The maker of the location database this copy reads, as its licence asks.
                AboutCredits {
                    id: credits
                    cityDatabase: window.model.cityDatabaseType
                }
                Text {
                    objectName: "geoSource"
                    visible: credits.geoShown
                    text: credits.geoSource
                    font: AppFont.font(12)
                    color: Theme.accentPale
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: Qt.openUrlExternally(credits.geoUrl)
                    }
                }
                Text {
                    visible: credits.geoShown
                    Layout.fillWidth: true
                    text: credits.geoLicence
                    wrapMode: Text.Wrap
                    font: AppFont.font(12)
                    color: Theme.textTertiary
                }
                Text {
                    text: qsTr("Land outlines: Natural Earth (public domain).")
                    font: AppFont.font(12)
                    color: Theme.textTertiary
                }
            }
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            Layout.bottomMargin: 4 + 16
            text: qsTr("Made by the Sentora developers")
            font: AppFont.font(12)
            color: Theme.textTertiary
        }
    }
}
