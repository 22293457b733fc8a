import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Zavik.Ui

// The floating review of what a removed application left behind: header, selection summary, the
// leftovers in two confidence groups and the footer. Its decisions live in the presentation; every way
// of closing goes through the presentation's closeRequested, which `close` repeats.
GlassSurface {
    id: root

    property AppSweepPanelPresentation presentation: AppSweepPanelPresentation { store: Store }
    readonly property var texts: presentation.texts
    signal close()

    implicitWidth: 400
    implicitHeight: 420
    cornerRadius: 18

    Connections {
        target: root.presentation
        function onCloseRequested() { root.close() }
    }

    // Dragged by its background: a press there starts the window manager's own move.
    MouseArea {
        anchors.fill: parent
        onPressed: mouse => {
            if (root.Window.window) root.Window.window.startSystemMove()
        }
    }

    Shortcut {
        sequences: [StandardKey.Cancel]
        enabled: root.visible
        onActivated: root.presentation.dismiss()
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 14

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Item {
                Layout.preferredWidth: 38
                Layout.preferredHeight: 38
                Image {
                    objectName: "appIcon"
                    anchors.fill: parent
                    visible: root.presentation.iconSource.length > 0
                    source: root.presentation.iconSource
                    fillMode: Image.PreserveAspectFit
                    sourceSize: Qt.size(76, 76)
                }
                SymbolImage {
                    anchors.centerIn: parent
                    width: 27
                    height: 27
                    visible: root.presentation.iconSource.length === 0
                    name: "app"
                    color: Colors.zavikAccent
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 3
                ZText {
                    objectName: "title"
                    Layout.fillWidth: true
                    text: root.presentation.title
                    font.pixelSize: 17
                    font.weight: Type.semibold
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                ZText {
                    objectName: "subtitle"
                    Layout.fillWidth: true
                    text: root.presentation.subtitle
                    font.pixelSize: Type.caption
                    font.weight: Type.medium
                    color: Colors.zavikSubtleText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
            T.AbstractButton {
                id: closeButton
                objectName: "close"
                Layout.preferredWidth: 26
                Layout.preferredHeight: 26
                focusPolicy: Qt.NoFocus
                Accessible.name: root.texts.closeHelp
                ToolTip.visible: hovered
                ToolTip.text: root.texts.closeHelp
                ToolTip.delay: 600
                onClicked: root.presentation.dismiss()
                contentItem: Item {
                    SymbolImage {
                        anchors.centerIn: parent
                        width: 11
                        height: 11
                        name: "xmark"
                        color: Colors.zavikFaintText
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 2
            spacing: 8
            ZText {
                objectName: "selection"
                Layout.fillWidth: true
                text: root.presentation.selectionText
                font.pixelSize: Type.caption
                font.weight: Type.semibold
                color: Colors.zavikSubtleText
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            AppSweepInlineAction {
                objectName: "selectHigh"
                Layout.minimumWidth: implicitWidth
                text: root.texts.selectHigh
                onClicked: root.presentation.selectHighConfidence()
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 8
            ZText {
                objectName: "reviewCount"
                text: root.presentation.reviewCountText
                font.pixelSize: Type.caption
                font.weight: Type.semibold
                color: Colors.zavikSubtleText
            }
            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: 218
                radius: 12
                color: Colors.fade(Colors.zavikControlFill, 0.10)

                ColumnLayout {
                    objectName: "emptyState"
                    anchors.fill: parent
                    anchors.leftMargin: 18
                    anchors.rightMargin: 18
                    visible: root.presentation.itemCount === 0
                    spacing: 8
                    Item { Layout.fillHeight: true }
                    SymbolImage {
                        Layout.alignment: Qt.AlignHCenter
                        Layout.preferredWidth: 30
                        Layout.preferredHeight: 30
                        name: "checkmark.circle"
                        color: Colors.zavikSubtleText
                    }
                    ZText {
                        Layout.fillWidth: true
                        text: root.texts.emptyTitle
                        font.pixelSize: 13
                        font.weight: Type.semibold
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                    }
                    ZText {
                        Layout.fillWidth: true
                        text: root.texts.emptyMessage
                        font.pixelSize: Type.caption
                        color: Colors.zavikSubtleText
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                    Item { Layout.fillHeight: true }
                }

                Flickable {
                    id: list
                    objectName: "itemList"
                    anchors.fill: parent
                    visible: root.presentation.itemCount > 0
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    contentWidth: width
                    contentHeight: groups.implicitHeight
                    T.ScrollBar.vertical: OverlayScrollBar { policy: T.ScrollBar.AlwaysOn }

                    ColumnLayout {
                        id: groups
                        x: 10
                        width: list.width - 20
                        spacing: 0

                        AppSweepSectionHeader {
                            Layout.fillWidth: true
                            visible: root.presentation.highConfidenceItems.length > 0
                            title: root.texts.highTitle
                            detail: root.texts.highDetail
                        }
                        Repeater {
                            model: root.presentation.highConfidenceItems
                            delegate: rowDelegate
                        }
                        AppSweepSectionHeader {
                            Layout.fillWidth: true
                            visible: root.presentation.lowConfidenceItems.length > 0
                            title: root.texts.lowTitle
                            detail: root.texts.lowDetail
                        }
                        Repeater {
                            model: root.presentation.lowConfidenceItems
                            delegate: rowDelegate
                        }
                    }
                }
            }
        }

        Item { Layout.fillHeight: true }

        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 3
            spacing: 10
            T.AbstractButton {
                id: ignore
                objectName: "ignore"
                text: root.texts.ignore
                implicitWidth: ignoreRow.implicitWidth + 8
                implicitHeight: 26
                focusPolicy: Qt.TabFocus
                Accessible.name: text
                Keys.onSpacePressed: clicked()
                Keys.onReturnPressed: clicked()
                opacity: pressed ? 0.7 : 1
                onClicked: root.presentation.dismiss()
                contentItem: Item {
                    RowLayout {
                        id: ignoreRow
                        anchors.centerIn: parent
                        spacing: 4
                        SymbolImage {
                            Layout.preferredWidth: 11
                            Layout.preferredHeight: 11
                            name: "bell.slash"
                            color: Colors.zavikSubtleText
                        }
                        ZText {
                            text: ignore.text
                            font.pixelSize: Type.caption
                            font.weight: Type.medium
                            color: Colors.zavikSubtleText
                            maximumLineCount: 1
                        }
                    }
                }
                background: FocusRing {
                    cornerRadius: 6
                    visible: ignore.visualFocus
                }
            }
            Item { Layout.fillWidth: true }
            AppSweepPanelButtonStyle {
                objectName: "skip"
                Layout.minimumWidth: implicitWidth
                text: root.texts.skip
                enabled: !root.presentation.isCleaning
                onClicked: root.presentation.dismiss()
            }
            AppSweepPanelButtonStyle {
                objectName: "clean"
                Layout.minimumWidth: implicitWidth
                isPrimary: true
                text: root.presentation.cleanTitle
                enabled: root.presentation.canClean
                onClicked: root.presentation.clean()
            }
        }
    }

    Component {
        id: rowDelegate
        AppSweepItemRow {
            required property var modelData
            Layout.fillWidth: true
            itemID: modelData.id
            name: modelData.name
            path: modelData.path
            sizeText: modelData.sizeText
            isLow: modelData.isLow
            warning: modelData.warning
            isSelected: root.presentation.selectedItemIDs.indexOf(itemID) >= 0
            onToggled: root.presentation.toggle(itemID)
        }
    }
}
