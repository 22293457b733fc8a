import QtQuick
import QtQuick.Controls
import Zavik.Ui

// The collapsed notch: its grip, and the readout's value over its label.
Item {
    id: root

    property QtObject presentation: null
    property QtObject controller: null
    property bool isDropTargeted: false
    property bool reduceMotion: false

    Accessible.role: Accessible.StaticText
    Accessible.name: presentation.restAccessibleLabel

    SidebarGripRow {
        id: grip
        anchors.top: parent.top
        anchors.topMargin: 33
        anchors.left: parent.left
        anchors.right: parent.right
        presentation: root.presentation
        controller: root.controller
        SidebarStatusDot {
            anchors.verticalCenter: parent.verticalCenter
            isRunning: root.presentation.isRunning
            ToolTip.visible: dotHover.hovered
            ToolTip.text: root.presentation.statusText
            Accessible.name: root.presentation.statusText
            HoverHandler { id: dotHover }
        }
    }

    Column {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: grip.bottom
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 33
        Item { width: 1; height: Math.max(0, (parent.height - value.height - label.height) / 2) }
        SidebarFitText {
            id: value
            objectName: "restValue"
            anchors.horizontalCenter: parent.horizontalCenter
            availableWidth: parent.width - 6
            basePixelSize: Edge.restReadoutSize
            minimumScale: 0.6
            text: root.presentation.restValue
            color: root.presentation.restValueColor
            font.weight: Font.Medium
            font.family: "monospace"
            Behavior on text {
                enabled: !root.reduceMotion
                SequentialAnimation {
                    NumberAnimation { target: value; property: "opacity"; to: 0; duration: Edge.crossfade / 2 }
                    PropertyAction {}
                    NumberAnimation { target: value; property: "opacity"; to: 1; duration: Edge.crossfade / 2 }
                }
            }
        }
        SidebarFitText {
            id: label
            objectName: "restLabel"
            anchors.horizontalCenter: parent.horizontalCenter
            availableWidth: parent.width - 4
            basePixelSize: Edge.microSize
            minimumScale: 0.5
            text: root.presentation.restLabel
            color: Edge.inkMuted
            font.weight: Font.Medium
        }
    }

    // The whole pill lights up under a file drag.
    Rectangle {
        anchors.fill: parent
        radius: 18
        color: Edge.dropHighlight
        opacity: root.isDropTargeted ? 0.22 : 0
    }
}
