import QtQuick
import QtQuick.Shapes
import Zavik.Ui

// One ring cell of the open sidebar: a ring with the fill fraction (none: only the track), the glyph, the
// value and the label. Hovering it shows its detail card.
Item {
    id: root

    property var cell: ({})
    signal entered()

    height: 72

    Accessible.role: Accessible.StaticText
    Accessible.name: cell.accessibleLabel || ""

    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 2

        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 40
            height: 40
            Shape {
                anchors.fill: parent
                ShapePath {
                    fillColor: "transparent"
                    strokeColor: Edge.ringTrack
                    strokeWidth: 3
                    PathAngleArc { centerX: 20; centerY: 20; radiusX: 18.5; radiusY: 18.5; startAngle: 0; sweepAngle: 360 }
                }
                ShapePath {
                    fillColor: "transparent"
                    strokeColor: root.cell.fraction >= 0 ? root.cell.ringColor : "transparent"
                    strokeWidth: 3
                    capStyle: ShapePath.RoundCap
                    PathAngleArc {
                        centerX: 20
                        centerY: 20
                        radiusX: 18.5
                        radiusY: 18.5
                        startAngle: -90
                        sweepAngle: Math.max(0, root.cell.fraction) * 360
                    }
                }
            }
            SymbolImage {
                anchors.centerIn: parent
                width: 16
                height: 16
                name: root.cell.glyph || ""
                color: Edge.inkPrimary
                opacity: 0.92
            }
        }
        SidebarFitText {
            anchors.horizontalCenter: parent.horizontalCenter
            availableWidth: root.width - 8
            basePixelSize: 16
            minimumScale: 0.6
            text: root.cell.value || ""
            color: Edge.inkPrimary
            font.weight: Font.Medium
            font.family: "monospace"
        }
        SidebarFitText {
            anchors.horizontalCenter: parent.horizontalCenter
            availableWidth: root.width - 8
            basePixelSize: 9
            minimumScale: 0.7
            text: root.cell.label || ""
            color: Edge.inkMuted
            font.weight: Font.Medium
        }
    }

    HoverHandler {
        onHoveredChanged: if (hovered) root.entered()
    }
}
