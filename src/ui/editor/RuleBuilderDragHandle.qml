import QtQuick
import QtQuick.Controls
import Zavik.Ui

// The grip of a draggable row. Dragging it lifts the preview capsule onto the window's overlay and
// carries the row (`source`) to whatever drop area it is let go over; the drop area reads the row's
// `dragIdentifier` and `ruleId` from it.
Item {
    id: root

    property Item source
    property string previewTitle
    property string previewName
    property string help
    readonly property bool dragging: dragger.active

    implicitWidth: 22
    implicitHeight: 34
    Accessible.name: help
    ToolTip.visible: hover.hovered && !dragger.active
    ToolTip.delay: 600
    ToolTip.text: help

    SymbolImage {
        anchors.centerIn: parent
        width: 12
        height: 12
        name: "circle.grid.2x3.fill"
        color: Colors.zavikFaintText
    }

    HoverHandler {
        id: hover
        cursorShape: Qt.OpenHandCursor
    }
    DragHandler {
        id: dragger
        target: null
        cursorShape: Qt.ClosedHandCursor
        onActiveChanged: {
            if (active) {
                preview.Drag.start()
            } else {
                preview.Drag.drop()
            }
        }
    }

    RuleDragPreview {
        id: preview
        objectName: "dragPreview"
        parent: root.Overlay.overlay
        visible: dragger.active
        title: root.previewTitle
        name: root.previewName
        readonly property point pointer: dragger.centroid.scenePosition
        x: pointer.x - 14
        y: pointer.y - height / 2
        Drag.dragType: Drag.Internal
        Drag.source: root.source
        Drag.hotSpot.x: 14
        Drag.hotSpot.y: height / 2
        Drag.supportedActions: Qt.MoveAction
        Drag.proposedAction: Qt.MoveAction
    }
}
