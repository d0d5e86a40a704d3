import QtQuick
import Sentora.Activity
import Sentora.Kit

// An app's tile in a row: its initial on the kit's glossy squircle.
Item {
    property string name
    property real size: 32
    width: size
    height: size
    Accessible.ignored: true

    FakeIcon {
        size: parent.size
        symbol: "app"
        palette: IconPalettes.violet
    }
}
