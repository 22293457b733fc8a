import QtQuick
import Zavik.Ui

// A sidebar card's outline: a body with rounded corners and the tail towards the notch, outlined as
// one shape (the strokes lie under the fills, so one line runs round both without a seam) and shadowed. It
// takes no pointer events.
Item {
    id: root

    property bool leftEdge: false
    // The tail's shift from the card's middle, positive downwards.
    property real tailOffset: 0

    readonly property real bodyWidth: Edge.cardBodyWidth
    readonly property real tailWidth: Edge.cardTailWidth
    readonly property real bodyX: leftEdge ? tailWidth : 0

    SidebarShadow {
        source: layers
        leftEdge: root.leftEdge
    }

    Item {
        id: layers
        anchors.fill: parent

        // The stroke layer: a line centred on the outline, whose inner half the fill covers.
        Rectangle {
            readonly property real half: Edge.outlineWidth / 2
            x: root.bodyX - half
            y: -half
            width: root.bodyWidth + Edge.outlineWidth
            height: root.height + Edge.outlineWidth
            radius: Edge.cardCornerRadius + half
            color: Edge.edgeStroke
        }
        EdgeShape {
            id: tailStroke
            x: root.leftEdge ? 0 : root.bodyWidth
            y: (root.height - height) / 2 + root.tailOffset
            width: root.tailWidth
            height: Edge.cardTailHeight
            isTail: true
            leftEdge: root.leftEdge
            strokeColor: Edge.edgeStroke
            strokeWidth: Edge.outlineWidth
        }
        // The fill layer.
        Rectangle {
            x: root.bodyX
            width: root.bodyWidth
            height: root.height
            radius: Edge.cardCornerRadius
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
