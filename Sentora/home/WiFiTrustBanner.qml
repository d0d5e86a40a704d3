import QtQuick
import QtQuick.Layouts
import Sentora.Home
import Sentora.Kit

// Warns that the joined Wi-Fi network may be a fake and lets the user vouch for it. Empty while
// there is no warning; it fades in and out, keeping its last words while it fades out.
Item {
    id: banner

    required property HomeState state

    property string title
    property string explanation
    property string symbol
    property bool alarming: false
    property bool asksFirst: false

    function hold() {
        if (!state.wifiShown)
            return
        title = state.wifiTitle
        explanation = state.wifiExplanation
        symbol = state.wifiSymbol
        alarming = state.wifiAlarming
        asksFirst = state.wifiAsksFirst
    }
    Component.onCompleted: hold()
    Connections {
        target: banner.state
        function onWifiChanged() { banner.hold() }
    }

    implicitHeight: surface.height
    opacity: state.wifiShown ? 1 : 0
    visible: opacity > 0
    Behavior on opacity {
        enabled: !KitEnvironment.reduceMotion && !KitEnvironment.snapshotMode
        NumberAnimation { duration: 250; easing.type: Easing.InOutQuad }
    }

    GlassSurface {
        id: surface
        width: banner.width
        height: content.implicitHeight + 32
        radius: 16

        RowLayout {
            id: content
            x: 16
            y: 16
            width: surface.width - 32
            spacing: 12

            Rectangle {
                Layout.alignment: Qt.AlignTop
                implicitWidth: 30
                implicitHeight: 30
                radius: 15
                color: banner.alarming ? Qt.rgba(1.0, 0.302, 0.427, 1) : Qt.rgba(0.984, 0.749, 0.141, 1)
                Accessible.ignored: true
                Symbol {
                    anchors.centerIn: parent
                    symbol: banner.symbol
                    pointSize: 15
                    color: Qt.rgba(0, 0, 0, 0.8)
                }
            }
            Column {
                Layout.alignment: Qt.AlignTop
                Layout.fillWidth: true
                spacing: 4
                Text {
                    width: parent.width
                    text: banner.title
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: "white"
                    font: AppFont.font(14, 500)
                }
                Text {
                    width: parent.width
                    text: banner.explanation
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Qt.rgba(1, 1, 1, 0.65)
                    font: AppFont.font(12, 400)
                }
            }
            ActionButton {
                Layout.alignment: Qt.AlignTop
                visible: !banner.asksFirst
                primary: false
                compact: true
                text: qsTr("OK")
                onClicked: banner.state.trustWifi()
            }
            ConfirmButton {
                Layout.alignment: Qt.AlignTop
                visible: banner.asksFirst
                compact: true
                destructive: false
                text: qsTr("This is fine")
                question: qsTr("Trust this network anyway?")
                message: qsTr("Only if you\u2019re sure it\u2019s the real network. Vigila won\u2019t warn you about this access point again.")
                confirm: qsTr("Trust This Network")
                onConfirmed: banner.state.trustWifi()
            }
        }
    }
}
