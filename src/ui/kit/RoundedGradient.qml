import QtQuick
import QtQuick.Shapes
import Zavik.Ui

// A rounded rectangle filled with a linear gradient between two corners of its box.
Shape {
    id: root

    property real radius: 0
    property alias gradient: path.fillGradient

    ShapePath {
        id: path
        strokeWidth: -1
        readonly property real r: Math.min(root.radius, root.width / 2, root.height / 2)
        startX: r
        startY: 0
        PathLine { x: root.width - path.r; y: 0 }
        PathArc { x: root.width; y: path.r; radiusX: path.r; radiusY: path.r }
        PathLine { x: root.width; y: root.height - path.r }
        PathArc { x: root.width - path.r; y: root.height; radiusX: path.r; radiusY: path.r }
        PathLine { x: path.r; y: root.height }
        PathArc { x: 0; y: root.height - path.r; radiusX: path.r; radiusY: path.r }
        PathLine { x: 0; y: path.r }
        PathArc { x: path.r; y: 0; radiusX: path.r; radiusY: path.r }
    }
}
