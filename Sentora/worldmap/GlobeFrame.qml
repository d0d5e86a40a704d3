import QtQuick
import Sentora.Kit
import Sentora.Logos
import Sentora.WorldMap

// The living globe: the frames the page's state draws, the pointer on it (a tap picks a
// destination, a drag turns, a pinch or Ctrl+wheel zooms, hovering the ring names a country)
// (the page lays the tapped destination's card over it, above the country counter).
Item {
    id: frame

    required property WorldMapState map
    property LogoStore logos

    onWidthChanged: map.setFrameSize(width, height)
    onHeightChanged: map.setFrameSize(width, height)
    Component.onCompleted: map.setFrameSize(width, height)

    GlobeItem {
        id: globe
        objectName: "globe"
        anchors.fill: parent
        Component.onCompleted: frame.map.globe = globe
        Accessible.ignored: true

        HoverHandler {
            onPointChanged: frame.map.hover(point.position.x, point.position.y)
            onHoveredChanged: if (!hovered) frame.map.leave()
        }
        TapHandler {
            onTapped: eventPoint => frame.map.tap(eventPoint.position.x, eventPoint.position.y)
        }
        DragHandler {
            target: null
            dragThreshold: 2
            onTranslationChanged: if (active) frame.map.drag(translation.x, translation.y)
            onActiveChanged: if (!active) frame.map.endDrag()
        }
        PinchHandler {
            target: null
            onActiveScaleChanged: if (active) frame.map.magnify(activeScale)
        }
        WheelHandler {
            acceptedModifiers: Qt.ControlModifier
            onWheel: event => frame.map.wheel(event.angleDelta.y)
        }
    }
}
