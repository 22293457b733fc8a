import QtQuick
import Qt5Compat.GraphicalEffects
import Zavik.Ui

// The shadow a sidebar shape casts, away from the docked edge, laid over its sibling `source`. Software
// rendering has no effects: there the shape goes without.
Loader {
    id: root

    property Item source: null
    property bool leftEdge: false

    anchors.fill: source
    active: GraphicsInfo.api !== GraphicsInfo.Software
    sourceComponent: DropShadow {
        source: root.source
        transparentBorder: true
        color: Edge.edgeShadow
        radius: 9
        samples: 19
        horizontalOffset: root.leftEdge ? 2 : -2
        verticalOffset: 2
    }
}
