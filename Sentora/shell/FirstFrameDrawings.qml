import QtQuick

// One of each kind of drawing the main window's first frame holds, for FirstFrameWarmup to draw
// before the window does: the same shaders drawn with the same states, so that the window finds
// them compiled. Laid out in about the reverse of the window's order, so that while both draw,
// each compiles what the other has not reached yet. The kit's own pictures (textures of their own,
// opaque or not) are added beneath by FirstFrameWarmup.
Item {
    width: 64
    height: 64

    Text {
        text: "You're protected"
        color: "#b0a8c0"
        font.pixelSize: 13
    }
    Text {
        text: "Vigila"
        color: "white"
        font.pixelSize: 19
    }
    Rectangle {
        width: 24
        height: 12
        radius: 4
        color: "#30ffffff"
        border.color: "#8b5cf6"
        antialiasing: true
    }
    Rectangle {
        width: 24
        height: 12
        radius: 4
        color: "#2a2238"
        antialiasing: true
    }
    Rectangle {
        width: 24
        height: 12
        color: "#40ffffff"
    }
    Image {
        source: "qrc:/qt/qml/Sentora/Resources/sentora.svg"
        sourceSize: Qt.size(24, 24)
        opacity: 0.8
    }
    Image {
        source: "qrc:/qt/qml/Sentora/Resources/sentora.svg"
        sourceSize: Qt.size(24, 24)
    }
}
