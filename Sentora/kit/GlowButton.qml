import QtQuick
import Qt5Compat.GraphicalEffects
import Sentora.Kit

// The prominent call to action: a symbol and a title on a glowing outline, a little brighter
// under the pointer. `highlighted` shows the pointer's look without a pointer (still pictures).
Item {
    id: button

    property string title
    property string symbol
    property bool highlighted: false
    signal clicked()

    readonly property bool lit: area.containsMouse || highlighted

    implicitWidth: face.implicitWidth
    implicitHeight: face.implicitHeight
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.onPressAction: button.clicked()

    GlowOutline {
        id: face
        active: true
        // The software renderer draws no effects: there the lit look is the plain one.
        layer.enabled: button.lit && !KitEnvironment.plainGlass
        layer.effect: BrightnessContrast {
            brightness: 0.06
        }

        Row {
            leftPadding: 16
            rightPadding: 16
            topPadding: 10
            bottomPadding: 10
            spacing: 8
            Symbol {
                anchors.verticalCenter: parent.verticalCenter
                symbol: button.symbol
                pointSize: 14
                color: Theme.accentPale
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: button.title
                color: Theme.textPrimary
                font: AppFont.font(14, 500)
            }
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
}
