import QtQuick
import QtQuick.Controls
import Zavik.Ui

// A grip: a 26-point row that moves the sidebar when dragged by 4 points or more, along the edge or across
// the middle of the screen to the other edge.
Item {
    id: root

    property QtObject presentation: null
    property QtObject controller: null
    default property alias content: row.data

    height: 26

    Accessible.role: Accessible.Grip
    Accessible.name: presentation ? presentation.texts.sidebar : ""
    Accessible.description: presentation ? presentation.texts.gripHint : ""

    Row {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        spacing: 5
    }

    DragHandler {
        id: dragger
        target: null
        dragThreshold: 4
        cursorShape: Qt.ClosedHandCursor
        onTranslationChanged: if (active && root.controller) root.controller.gripDragChanged(centroid.position)
        onActiveChanged: if (!active && root.controller) root.controller.gripDragEnded(centroid.position)
    }
    HoverHandler {
        cursorShape: Qt.OpenHandCursor
    }
}
