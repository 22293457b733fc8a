import QtQuick
import Zavik.Ui

// The overview card's body: the week's chart, the leading file types, the log, undo and settings rows, the
// rules pinned to the menu bar with their switches, and the version with the update button.
Column {
    id: root

    width: parent ? parent.width : 198

    SidebarOverviewPresentation {
        id: overview
        store: Store
        updateService: UpdateService
    }

    // The week, oldest day first: the busiest day full height, an empty one a stub.
    Row {
        objectName: "dailyChart"
        width: parent.width
        height: 62
        spacing: 5
        Repeater {
            model: overview.dailyBars
            delegate: Column {
                required property var modelData
                anchors.bottom: parent.bottom
                width: (root.width - 5 * 6) / 7
                spacing: 3
                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: parent.width
                    height: modelData.barHeight
                    radius: 2
                    color: modelData.fill === "accent" ? Edge.accent : Edge.ringTrack
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: modelData.dayLabel
                    color: Edge.inkMuted
                    font.pixelSize: 8
                }
            }
        }
    }
    SidebarCardHairline {}

    Item {
        width: parent.width
        height: typeRow.height + 12
        Row {
            id: typeRow
            y: 6
            width: parent.width
            spacing: 8
            Repeater {
                model: overview.typeCells
                delegate: Column {
                    required property var modelData
                    width: (root.width - 8 * (overview.typeCells.length - 1)) / overview.typeCells.length
                    spacing: 3
                    Row {
                        width: parent.width
                        spacing: 4
                        SymbolImage {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 9
                            height: 9
                            name: modelData.symbol
                            color: Edge.inkMuted
                        }
                        Text {
                            width: parent.width - 13
                            text: modelData.title
                            color: Edge.inkMuted
                            font.pixelSize: 9
                            fontSizeMode: Text.HorizontalFit
                            minimumPixelSize: 6
                            elide: Text.ElideRight
                        }
                    }
                    Text {
                        text: modelData.countText
                        color: Edge.inkSecondary
                        font.pixelSize: 12
                        font.weight: Font.Medium
                        font.family: "monospace"
                    }
                }
            }
        }
    }
    SidebarCardHairline {}

    Column {
        width: parent.width
        spacing: 1
        SidebarCardLink {
            objectName: "viewLogsRow"
            spread: true
            title: overview.texts.viewLogs
            color: Edge.inkSecondary
            chevronColor: Edge.inkMuted
            chevronOpacity: 1
            onClicked: overview.showLogs()
        }
        SidebarCardLink {
            objectName: "undoRow"
            spread: true
            enabled: overview.hasUndoable
            opacity: 1
            title: overview.texts.undoLast
            color: enabled ? Edge.inkSecondary : Edge.inkMuted
            chevronColor: Edge.inkMuted
            chevronOpacity: 1
            onClicked: overview.undoLast()
        }
        SidebarCardLink {
            objectName: "settingsRow"
            spread: true
            title: overview.texts.settings
            color: Edge.inkSecondary
            chevronColor: Edge.inkMuted
            chevronOpacity: 1
            onClicked: overview.openSettings()
        }
    }

    SidebarCardHairline { visible: overview.pinnedRules.length > 0 }
    Column {
        objectName: "pinnedRules"
        width: parent.width
        visible: overview.pinnedRules.length > 0
        topPadding: 4
        bottomPadding: 4
        spacing: 2
        Text {
            text: overview.texts.pinnedHeading
            color: Edge.inkMuted
            font.pixelSize: 10
            font.weight: Font.DemiBold
        }
        Repeater {
            model: overview.pinnedRules
            delegate: Item {
                required property var modelData
                width: root.width
                height: 24
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - toggle.width - 10
                    text: modelData.name
                    color: Edge.inkSecondary
                    font.pixelSize: 11
                    elide: Text.ElideRight
                }
                ToggleSwitch {
                    id: toggle
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: 26
                    height: 15
                    tint: Edge.accent
                    focusPolicy: Qt.NoFocus
                    isOn: modelData.isEnabled
                    Accessible.name: modelData.name
                    onFlipped: (on) => overview.setRuleEnabled(modelData.id, on)
                }
            }
        }
    }

    SidebarCardHairline {}
    Item {
        width: parent.width
        height: 18
        Text {
            anchors.left: parent.left
            anchors.bottom: parent.bottom
            width: parent.width - update.width - 6
            text: overview.appVersionText
            color: Edge.inkMuted
            font.pixelSize: 10
            font.weight: Font.Medium
            font.family: "monospace"
            elide: Text.ElideRight
        }
        Text {
            id: update
            objectName: "updateButton"
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            enabled: overview.isUpdateEnabled
            opacity: enabled ? 1 : 0.45
            text: overview.texts.update
            color: Edge.accent
            font.pixelSize: 10
            font.weight: Font.DemiBold
            Accessible.role: Accessible.Button
            Accessible.name: text
            Accessible.onPressAction: overview.checkForUpdates()
            MouseArea {
                anchors.fill: parent
                cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                onClicked: overview.checkForUpdates()
            }
        }
    }
    // Why the button stays greyed out in a build made without an update feed.
    Text {
        objectName: "updateUnavailable"
        visible: !overview.isUpdateConfigured
        width: parent.width
        topPadding: 4
        text: overview.texts.updateUnavailable
        color: Edge.inkMuted
        font.pixelSize: 10
        wrapMode: Text.Wrap
    }
}
