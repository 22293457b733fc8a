import QtQuick
import QtQuick.Templates as T
import Zavik.Ui

// The thin overlay scroller: a 5-wide capsule knob on a fainter capsule track, black on light and
// white on dark, shown while scrolling or under the pointer.
T.ScrollBar {
    id: root

    readonly property color ink: Colors.dark ? "white" : "black"

    implicitWidth: 9
    implicitHeight: 9
    policy: T.ScrollBar.AsNeeded
    visible: size < 1
    opacity: active || hovered || policy === T.ScrollBar.AlwaysOn ? 1 : 0
    Behavior on opacity { NumberAnimation { duration: 160 } }

    background: Item {
        Rectangle {
            readonly property rect pill: KitGeometry.scrollerPill(Qt.rect(0, 0, parent.width, parent.height))
            x: pill.x; y: pill.y; width: pill.width; height: pill.height
            radius: width / 2
            color: Qt.rgba(root.ink.r, root.ink.g, root.ink.b, root.pressed ? 0.16 : 0.1)
        }
    }
    contentItem: Item {
        implicitWidth: 9
        Rectangle {
            readonly property rect pill: KitGeometry.scrollerPill(Qt.rect(0, 0, parent.width, parent.height))
            x: pill.x; y: pill.y; width: pill.width; height: pill.height
            radius: width / 2
            color: Qt.rgba(root.ink.r, root.ink.g, root.ink.b, 0.38)
        }
    }
}
