import QtQuick
import Qt5Compat.GraphicalEffects
import Zavik.Ui

// A sidebar card's outline: a 226-point body with rounded corners and the tail towards the notch, outlined as
// one shape (the strokes lie under the fills, so one line runs round both without a seam) and shadowed. It
// takes no pointer events.
Item {
    id: root

    property bool leftEdge: false
    // The tail's shift from the card's middle, positive downwards.
    property real tailOffset: 0

    readonly property real bodyWidth: 226
    readonly property real tailWidth: 24
    readonly property real bodyX: leftEdge ? tailWidth : 0

    Loader {
        anchors.fill: layers
        active: GraphicsInfo.api !== GraphicsInfo.Software
        sourceComponent: DropShadow {
            source: layers
            transparentBorder: true
            color: Edge.edgeShadow
            radius: 9
            samples: 19
            horizontalOffset: root.leftEdge ? 2 : -2
            verticalOffset: 2
        }
    }

    Item {
        id: layers
        anchors.fill: parent

        // The stroke layer: a line of 2 points centred on the outline, whose inner half the fill covers.
        Rectangle {
            x: root.bodyX - 1
            y: -1
            width: root.bodyWidth + 2
            height: root.height + 2
            radius: 17
            color: Edge.edgeStroke
        }
        EdgeShape {
            id: tailStroke
            x: root.leftEdge ? 0 : root.bodyWidth
            y: (root.height - height) / 2 + root.tailOffset
            width: root.tailWidth
            height: 28
            isTail: true
            leftEdge: root.leftEdge
            strokeColor: Edge.edgeStroke
            strokeWidth: 2
        }
        // The fill layer.
        Rectangle {
            x: root.bodyX
            width: root.bodyWidth
            height: root.height
            radius: 16
            color: Edge.card
        }
        EdgeShape {
            x: tailStroke.x
            y: tailStroke.y
            width: tailStroke.width
            height: tailStroke.height
            isTail: true
            leftEdge: root.leftEdge
            fillColor: Edge.card
        }
    }
}
