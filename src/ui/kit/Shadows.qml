import QtQuick
import Qt5Compat.GraphicalEffects
import Zavik.Ui

// The two soft shadows of a raised card, cast by a rounded shape the size of the card. Drawn only on
// a hardware scene graph; the software renderer (offscreen tests) shows the flat card.
Item {
    id: root

    property real radius: 0
    property color wideColor: "transparent"
    property real wideRadius: 0
    property real wideOffset: 0
    property color nearColor: "transparent"
    property real nearRadius: 0
    property real nearOffset: 0

    anchors.fill: parent

    Loader {
        anchors.fill: parent
        active: GraphicsInfo.api !== GraphicsInfo.Software
        sourceComponent: Item {
            Rectangle {
                id: caster
                anchors.fill: parent
                radius: root.radius
                color: "black"
                visible: false
            }
            DropShadow {
                anchors.fill: caster
                source: caster
                transparentBorder: true
                color: root.wideColor
                radius: root.wideRadius
                samples: 2 * root.wideRadius + 1
                verticalOffset: root.wideOffset
            }
            DropShadow {
                anchors.fill: caster
                source: caster
                transparentBorder: true
                color: root.nearColor
                radius: root.nearRadius
                samples: 2 * root.nearRadius + 1
                verticalOffset: root.nearOffset
            }
        }
    }
}
