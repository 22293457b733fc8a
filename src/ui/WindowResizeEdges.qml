import QtQuick
import Zavik.Ui

// Grips along the frameless window's edges and corners that hand the resize to the window manager.
// A maximised window has none.
Item {
    id: root

    property int grip: 6
    readonly property bool resizable: Window.window ? Window.window.visibility === Window.Windowed : false

    anchors.fill: parent
    visible: resizable

    Repeater {
        model: [
            { edges: Qt.LeftEdge, cursor: Qt.SizeHorCursor },
            { edges: Qt.RightEdge, cursor: Qt.SizeHorCursor },
            { edges: Qt.TopEdge, cursor: Qt.SizeVerCursor },
            { edges: Qt.BottomEdge, cursor: Qt.SizeVerCursor },
            { edges: Qt.TopEdge | Qt.LeftEdge, cursor: Qt.SizeFDiagCursor },
            { edges: Qt.BottomEdge | Qt.RightEdge, cursor: Qt.SizeFDiagCursor },
            { edges: Qt.TopEdge | Qt.RightEdge, cursor: Qt.SizeBDiagCursor },
            { edges: Qt.BottomEdge | Qt.LeftEdge, cursor: Qt.SizeBDiagCursor }
        ]
        MouseArea {
            required property var modelData
            readonly property bool atLeft: (modelData.edges & Qt.LeftEdge) !== 0
            readonly property bool atRight: (modelData.edges & Qt.RightEdge) !== 0
            readonly property bool atTop: (modelData.edges & Qt.TopEdge) !== 0
            readonly property bool atBottom: (modelData.edges & Qt.BottomEdge) !== 0
            readonly property bool corner: (atLeft || atRight) && (atTop || atBottom)

            x: atRight ? root.width - width : 0
            y: atBottom ? root.height - height : 0
            width: (atLeft || atRight) ? root.grip * (corner ? 2 : 1) : root.width
            height: (atTop || atBottom) ? root.grip * (corner ? 2 : 1) : root.height
            z: corner ? 1 : 0
            cursorShape: modelData.cursor
            acceptedButtons: Qt.LeftButton
            onPressed: if (Window.window) Window.window.startSystemResize(modelData.edges)
        }
    }
}
