import QtQuick
import QtQuick.Shapes
import Zavik.Ui

// A raised panel: material and tint, a diagonal sheen and a faint vertical shade, an outline, a white
// inner highlight and two soft shadows.
Item {
    id: root

    property real cornerRadius: 18
    property color fill: Colors.zavikPanel
    default property alias content: holder.data

    Shadows {
        radius: root.cornerRadius
        wideColor: Colors.fade(Colors.zavikShadow, 0.1)
        wideRadius: 8
        wideOffset: 4
        nearColor: Colors.fade(Colors.zavikShadow, 0.08)
        nearRadius: 2
        nearOffset: 1
    }
    Rectangle {
        anchors.fill: parent
        radius: root.cornerRadius
        color: Colors.materialRegular
    }
    Rectangle {
        anchors.fill: parent
        radius: root.cornerRadius
        color: root.fill
    }
    RoundedGradient {
        anchors.fill: parent
        radius: root.cornerRadius
        gradient: LinearGradient {
            x1: 0; y1: 0
            x2: root.width; y2: root.height
            GradientStop { position: 0; color: Qt.rgba(1, 1, 1, 0.035) }
            GradientStop { position: 0.36; color: Colors.fade(Colors.zavikTopWash, 0.045) }
            GradientStop { position: 1; color: Colors.fade(root.fill, 0) }
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: root.cornerRadius
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(1, 1, 1, 0.025) }
            GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.018) }
        }
    }
    Item {
        id: holder
        anchors.fill: parent
    }
    Rectangle {
        anchors.fill: parent
        radius: root.cornerRadius
        color: "transparent"
        border.width: 1
        border.color: Colors.zavikPanelStroke
    }
    // A screen-blended highlight has no Qt Quick counterpart; plain white at this opacity looks alike.
    Rectangle {
        anchors.fill: parent
        anchors.margins: 1
        radius: Math.max(root.cornerRadius - 1, 1)
        color: "transparent"
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.14)
    }
}
