import QtQuick
import QtQuick.Controls
import Sentora.Kit

// The scroll container of every page: its content scrolls vertically, and the control named by
// `anchor` (the pending help request's, "" for none; see HelpAnchor) is brought to the middle
// shortly after the page comes on screen and whenever the anchor changes. In a still picture the
// content lies from the top, cut off at the bottom, and no anchor is followed.
Flickable {
    id: page

    property string anchor
    default property alias content: holder.data

    readonly property bool still: SnapshotMode.value

    clip: true
    contentWidth: width
    contentHeight: holder.childrenRect.height
    interactive: !still
    boundsBehavior: Flickable.StopAtBounds
    // Shown whenever there is more below or above: a bar that showed only while scrolling would
    // leave no sign that the page goes on.
    ScrollBar.vertical: ScrollBar {
        policy: !page.still && page.contentHeight > page.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
    }

    Item {
        id: holder
        width: page.width
        height: childrenRect.height
    }

    // The layout settles a moment before the target is measured.
    SequentialAnimation {
        id: scrolling
        property string target
        PauseAnimation { duration: 120 }
        ScriptAction {
            script: {
                const offset = PageAnchors.scrollTarget(page, scrolling.target)
                if (offset < 0) return
                glide.to = offset
                glide.restart()
            }
        }
    }
    NumberAnimation { id: glide; target: page; property: "contentY"; duration: 350; easing.type: Easing.InOutQuad }
    function scrollToAnchor(name) {
        if (still || name === "") return
        scrolling.target = name
        scrolling.restart()
    }
    onAnchorChanged: scrollToAnchor(anchor)
    Component.onCompleted: scrollToAnchor(anchor)
}
