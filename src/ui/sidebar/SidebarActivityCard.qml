import QtQuick
import QtQuick.Controls
import Zavik.Ui

// The card that announces background organising beside the collapsed notch: how many files, the newest
// operations with an undo on the one that can be undone now, and the way to the log panel. It grows out of
// the notch and fades; its rows follow the store's logs.
Item {
    id: root

    property QtObject ui: null
    property bool shown: false
    property bool reduceMotion: ColorScheme.reduceMotion

    SidebarActivityPresentation {
        id: activity
        store: Store
        ui: root.ui
        onItemsChanged: if (!root.reduceMotion) rowsFade.restart()
        onCountChanged: if (!root.reduceMotion) headerFade.restart()
    }

    x: activity.cardRect.x
    y: activity.cardRect.y
    width: activity.cardRect.width
    height: activity.cardRect.height
    visible: opacity > 0
    opacity: shown ? 1 : 0
    transform: Scale {
        id: grow
        origin.x: activity.tailAnchor.x * 382 - root.x
        origin.y: activity.tailAnchor.y * 498 - root.y
        xScale: root.shown ? 1 : 0.96
        yScale: xScale
        Behavior on xScale {
            enabled: !root.reduceMotion
            NumberAnimation { duration: Springs.duration("contents"); easing: Springs.easing("contents") }
        }
    }
    Behavior on opacity {
        enabled: !root.reduceMotion
        NumberAnimation { duration: Springs.duration("contents"); easing: Springs.easing("contents") }
    }

    Accessible.role: Accessible.Grouping
    Accessible.name: activity.title

    SidebarCardBackground {
        anchors.fill: parent
        leftEdge: activity.leftEdge
        tailOffset: activity.tailOffset
    }

    Column {
        x: (activity.leftEdge ? Edge.cardTailWidth : 0) + 14
        y: 12
        width: Edge.cardBodyWidth - 28

        Row {
            id: header
            width: parent.width
            height: 18
            spacing: 7
            NumberAnimation on opacity {
                id: headerFade
                running: false
                from: 0
                to: 1
                duration: Edge.crossfade
                easing.type: Easing.InOutQuad
            }
            SymbolImage {
                anchors.verticalCenter: parent.verticalCenter
                width: 12
                height: 12
                name: "checkmark.circle"
                color: Edge.accent
            }
            Text {
                objectName: "activityTitle"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 19
                text: activity.title
                color: Edge.inkPrimary
                font.pixelSize: Edge.cardTitleSize
                font.weight: Font.DemiBold
                fontSizeMode: Text.HorizontalFit
                // Longer than the card in some languages at the full size: shrunk rather than cut.
                minimumPixelSize: Edge.microSize
                elide: Text.ElideRight
            }
        }
        SidebarCardHairline {}

        Column {
            id: rows
            width: parent.width
            height: activity.slotCount * Edge.activitySlotHeight
            NumberAnimation on opacity {
                id: rowsFade
                running: false
                from: 0
                to: 1
                duration: Edge.crossfade
                easing.type: Easing.InOutQuad
            }
            Repeater {
                model: activity.items
                delegate: Item {
                    required property var modelData
                    width: rows.width
                    height: Edge.activitySlotHeight
                    Accessible.role: Accessible.StaticText
                    Accessible.name: modelData.ruleName + ", " + modelData.detail + ", " + modelData.timeText

                    SymbolImage {
                        id: check
                        anchors.verticalCenter: parent.verticalCenter
                        width: 10
                        height: 10
                        name: "checkmark"
                        color: Edge.ringAdequate
                    }
                    Column {
                        anchors.left: check.right
                        anchors.leftMargin: 10
                        anchors.right: trailing.left
                        anchors.rightMargin: 4
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 2
                        Text {
                            width: parent.width
                            text: modelData.ruleName
                            color: Edge.inkPrimary
                            font.pixelSize: 11
                            font.weight: Font.DemiBold
                            elide: Text.ElideRight
                        }
                        Text {
                            width: parent.width
                            text: modelData.detail
                            color: Edge.inkSecondary
                            font.pixelSize: 10
                            elide: Text.ElideMiddle
                        }
                    }
                    Row {
                        id: trailing
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 8
                        Rectangle {
                            objectName: "activityUndo"
                            anchors.verticalCenter: parent.verticalCenter
                            visible: modelData.canUndo
                            width: 20
                            height: 20
                            radius: 10
                            color: Qt.rgba(1, 1, 1, 0.08)
                            Accessible.role: Accessible.Button
                            Accessible.name: activity.texts.undoHelp
                            Accessible.onPressAction: activity.undo(modelData.id)
                            SymbolImage {
                                anchors.centerIn: parent
                                width: 9
                                height: 9
                                name: "arrow.uturn.backward"
                                color: Edge.accent
                            }
                            MouseArea {
                                id: undoArea
                                anchors.fill: parent
                                hoverEnabled: true
                                cursorShape: Qt.PointingHandCursor
                                onClicked: activity.undo(modelData.id)
                            }
                            ToolTip.visible: undoArea.containsMouse
                            ToolTip.delay: 600
                            ToolTip.text: activity.texts.undoHelp
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: modelData.timeText
                            color: Edge.inkMuted
                            font.pixelSize: 9
                            font.weight: Font.Medium
                            font.family: "monospace"
                        }
                    }
                }
            }
        }
        SidebarCardHairline {}

        SidebarCardLink {
            objectName: "activityFooter"
            title: activity.texts.footer
            onClicked: activity.openLogs()
        }
    }
}
