import QtQuick
import QtQuick.Shapes
import Zavik.Ui

// The settings orb's four layers: a resting quarter-arc, the disc and gear under the pointer, the dashed
// ring and hand while it drags the sidebar. Each click turns the gear once and makes the orb pulse.
Item {
    id: root

    property bool leftEdge: false
    property bool isHovered: false
    property bool isArmed: false
    property int spins: 0
    property bool reduceMotion: false
    // The disc also under the resting arc, where nothing may be left see-through.
    property bool restsOnDisc: false

    width: 36
    height: 36

    Item {
        id: stack
        anchors.fill: parent

        // 1: the resting arc, the upper quarter toward the screen edge.
        Shape {
            anchors.centerIn: parent
            width: 22
            height: 22
            opacity: root.isHovered ? 0 : 1
            scale: root.isHovered ? 0.86 : 1
            Behavior on opacity { enabled: !root.reduceMotion; NumberAnimation { duration: Springs.duration("sidebarHover"); easing: Springs.easing("sidebarHover") } }
            Behavior on scale { enabled: !root.reduceMotion; NumberAnimation { duration: Springs.duration("sidebarHover"); easing: Springs.easing("sidebarHover") } }
            ShapePath {
                fillColor: "transparent"
                strokeColor: Edge.orbRest
                strokeWidth: 3
                capStyle: ShapePath.RoundCap
                PathAngleArc {
                    centerX: 11
                    centerY: 11
                    radiusX: 11
                    radiusY: 11
                    startAngle: root.leftEdge ? 180 : 270
                    sweepAngle: 90
                }
            }
        }

        // 2: the disc.
        Rectangle {
            objectName: "orbDisc"
            anchors.centerIn: parent
            z: -1
            width: 24
            height: 24
            radius: 12
            color: Edge.bezel
            border.color: Edge.edgeStroke
            border.width: 2
            opacity: root.isHovered || root.restsOnDisc ? 1 : 0
            scale: root.isHovered || root.restsOnDisc ? 1 : 1.1
            Behavior on opacity { enabled: !root.reduceMotion; NumberAnimation { duration: Springs.duration("sidebarHover"); easing: Springs.easing("sidebarHover") } }
            Behavior on scale { enabled: !root.reduceMotion; NumberAnimation { duration: Springs.duration("sidebarHover"); easing: Springs.easing("sidebarHover") } }
        }

        // 3: the dashed drag ring.
        Shape {
            anchors.centerIn: parent
            width: 24
            height: 24
            opacity: root.isArmed ? 1 : 0
            scale: root.isArmed ? 1 : 0.8
            Behavior on opacity { enabled: !root.reduceMotion; NumberAnimation { duration: Springs.duration("sidebarArmed"); easing: Springs.easing("sidebarArmed") } }
            Behavior on scale { enabled: !root.reduceMotion; NumberAnimation { duration: Springs.duration("sidebarArmed"); easing: Springs.easing("sidebarArmed") } }
            ShapePath {
                fillColor: "transparent"
                strokeColor: Qt.rgba(1, 1, 1, 0.9)
                strokeWidth: 1.5
                strokeStyle: ShapePath.DashLine
                dashPattern: [4 / 1.5, 3 / 1.5]
                capStyle: ShapePath.RoundCap
                PathAngleArc { centerX: 12; centerY: 12; radiusX: 11.25; radiusY: 11.25; startAngle: 0; sweepAngle: 360 }
            }
        }

        // 4: the gear, or the hand while dragging.
        SymbolImage {
            anchors.centerIn: parent
            width: 12
            height: 12
            name: root.isArmed ? "hand.draw.fill" : "gearshape"
            color: Edge.inkPrimary
            opacity: root.isHovered ? 1 : 0
            scale: root.isHovered ? 1 : 0.5
            rotation: root.spins * 360 + (root.isHovered ? 0 : -60)
            Behavior on rotation { enabled: !root.reduceMotion; NumberAnimation { duration: Springs.duration("gearSpin"); easing: Springs.easing("gearSpin") } }
            Behavior on opacity { enabled: !root.reduceMotion; NumberAnimation { duration: Springs.duration("sidebarHover"); easing: Springs.easing("sidebarHover") } }
            Behavior on scale { enabled: !root.reduceMotion; NumberAnimation { duration: Springs.duration("sidebarHover"); easing: Springs.easing("sidebarHover") } }
        }
    }

    // The press and bounce of a click.
    SequentialAnimation {
        id: pulse
        NumberAnimation { target: stack; property: "scale"; to: 0.84; duration: 90; easing.type: Easing.OutQuad }
        NumberAnimation { target: stack; property: "scale"; to: 1.0; duration: 340; easing.type: Easing.OutBack }
    }
    onSpinsChanged: if (!reduceMotion) pulse.restart()
}
