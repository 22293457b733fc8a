import QtQuick
import QtQuick.Controls
import Zavik.Ui

// The open notch: the grip with the product name and the status chip, the four ring cells and the drop hint.
Item {
    id: root

    property QtObject presentation: null
    property QtObject controller: null
    signal cellEntered(int cell)

    SidebarGripRow {
        id: grip
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        presentation: root.presentation
        controller: root.controller
        ZText {
            anchors.verticalCenter: parent.verticalCenter
            text: "Zavik"
            color: Edge.inkSecondary
            font.pixelSize: 11
            font.weight: Font.DemiBold
        }
        Item { width: Math.max(6, grip.width - 20 - 10 - x - chip.width); height: 1 }
        AbstractButton {
            id: chip
            objectName: "sidebarStatusChip"
            anchors.verticalCenter: parent.verticalCenter
            Accessible.name: root.presentation.statusText
            onClicked: root.presentation.toggleAutomation()
            contentItem: Row {
                spacing: 5
                SidebarStatusDot { anchors.verticalCenter: parent.verticalCenter; isRunning: root.presentation.isRunning }
                ZText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.presentation.statusText
                    color: Edge.inkSecondary
                    font.pixelSize: Edge.microSize
                    font.weight: Font.Medium
                }
            }
            background: null
        }
    }

    Column {
        anchors.top: grip.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 18
        Repeater {
            model: root.presentation.ringCells
            SidebarRingCell {
                objectName: "ringCell" + index
                width: parent.width
                cell: modelData
                onEntered: root.cellEntered(modelData.cell)
            }
        }
    }

    Rectangle {
        objectName: "sidebarDropHint"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        anchors.bottomMargin: 33
        height: hint.implicitHeight + 14
        radius: 6
        color: root.presentation.hintBackground
        SidebarFitText {
            id: hint
            objectName: "dropHintText"
            anchors.centerIn: parent
            availableWidth: parent.width - 6
            basePixelSize: Edge.microSize
            minimumScale: 0.6
            wrapsWhenTight: true
            text: root.presentation.hintText
            color: root.presentation.hintColor
            font.weight: Font.Medium
        }
    }
}
