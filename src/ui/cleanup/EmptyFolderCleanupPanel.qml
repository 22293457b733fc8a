import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Zavik.Ui

// The in-window panel that lists the empty folders below the roots the user chose and moves the ticked
// ones to the Trash. Its decisions live in the presentation the presenter hands in; every way of closing
// (header, Cancel, Escape) goes through the presentation's closeRequested, which `close` repeats.
GlassSurface {
    id: root

    required property EmptyFolderCleanupPresentation presentation
    readonly property var texts: presentation.texts
    signal close()

    implicitWidth: 680
    implicitHeight: 560
    cornerRadius: 20

    Connections {
        target: root.presentation
        function onCloseRequested() { root.close() }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 16

        ModalHeader {
            Layout.fillWidth: true
            title: root.texts.title
            subtitle: root.texts.subtitle
            systemImage: "folder.badge.minus"
            closeHelp: root.texts.closeHelp
            subtitleWraps: true
            onClose: root.presentation.close()
        }

        // The roots and how many folders the last finished scan found.
        Rectangle {
            objectName: "summary"
            Layout.fillWidth: true
            Layout.preferredHeight: 38
            radius: 11
            color: Colors.fade(Colors.zavikControlFill, 0.12)
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                spacing: 10
                SymbolImage {
                    Layout.preferredWidth: 14
                    Layout.preferredHeight: 14
                    name: "folder"
                    color: Colors.zavikSecondaryText
                }
                ZText {
                    objectName: "roots"
                    Layout.fillWidth: true
                    text: root.presentation.rootsText
                    font.pixelSize: Type.caption
                    font.weight: Type.semibold
                    elide: Text.ElideMiddle
                    maximumLineCount: 1
                }
                ZText {
                    objectName: "count"
                    Layout.minimumWidth: implicitWidth
                    text: root.presentation.countText
                    font.pixelSize: Type.caption
                    font.weight: Type.semibold
                    color: Colors.zavikSecondaryText
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            Column {
                objectName: "scanning"
                anchors.centerIn: parent
                visible: root.presentation.isScanning
                spacing: 12
                BusyIndicator {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 28
                    height: 28
                    running: parent.visible
                }
                ZText {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: root.texts.scanning
                    font.pixelSize: Type.callout
                    font.weight: Type.medium
                    color: Colors.zavikSecondaryText
                }
            }

            EmptyStateView {
                objectName: "nothingFound"
                anchors.fill: parent
                visible: !root.presentation.isScanning && root.presentation.recordCount === 0
                systemImage: "folder.badge.checkmark"
                title: root.texts.emptyTitle
                message: root.texts.emptyMessage
            }

            Rectangle {
                anchors.fill: parent
                visible: list.visible
                radius: 14
                color: Colors.fade(Colors.zavikControlFill, 0.10)
            }
            ListView {
                id: list
                objectName: "folderList"
                anchors.fill: parent
                visible: !root.presentation.isScanning && root.presentation.recordCount > 0
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: root.presentation.records
                reuseItems: true
                T.ScrollBar.vertical: OverlayScrollBar { policy: T.ScrollBar.AlwaysOn }

                delegate: EmptyFolderRow {
                    required property int index
                    width: ListView.view.width
                    isSelected: { root.presentation.selectionRevision; return root.presentation.isSelected(folderID) }
                    revealHelp: root.texts.revealHelp
                    showsDivider: index < root.presentation.recordCount - 1
                    onToggled: root.presentation.toggle(folderID)
                    onRevealRequested: root.presentation.reveal(folderID)
                }
            }
        }

        // One row when everything fits; otherwise the segments take a row of their own above the buttons.
        GridLayout {
            id: actions
            // Measured against the panel, not the grid, whose width follows what it holds.
            readonly property bool fits: selection.implicitWidth + cancel.implicitWidth + clean.implicitWidth
                                         + 3 * columnSpacing <= root.width - 48
            Layout.fillWidth: true
            columns: 4
            columnSpacing: 10
            rowSpacing: 10
            EmptyFolderSelectionControl {
                id: selection
                objectName: "selection"
                Layout.row: 0
                Layout.column: 0
                Layout.columnSpan: actions.fits ? 1 : 4
                rescanTitle: root.texts.rescan
                selectAllTitle: root.texts.selectAll
                invertTitle: root.texts.invert
                rescanDisabled: !root.presentation.canRescan
                selectAllDisabled: !root.presentation.canSelectAll
                invertDisabled: !root.presentation.canInvert
                onRescan: root.presentation.rescan()
                onSelectAll: root.presentation.selectAll()
                onInvert: root.presentation.invert()
            }
            Item {
                Layout.row: actions.fits ? 0 : 1
                Layout.column: 1
                Layout.fillWidth: true
            }
            PushButton {
                id: cancel
                objectName: "cancel"
                Layout.row: actions.fits ? 0 : 1
                Layout.column: 2
                text: root.texts.cancel
                onClicked: root.presentation.close()
            }
            // The destructive action: tinted with the danger colour, a spinner in place of its title while
            // the clean-up runs. It asks for no confirmation and has no shortcut.
            T.AbstractButton {
                id: clean
                objectName: "clean"
                Layout.row: actions.fits ? 0 : 1
                Layout.column: 3
                Layout.minimumWidth: implicitWidth
                implicitWidth: Math.max(96, cleanLabel.implicitWidth + 28)
                implicitHeight: 30
                enabled: root.presentation.canClean
                focusPolicy: Qt.StrongFocus
                text: root.presentation.cleanTitle
                Accessible.name: text
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
                onClicked: root.presentation.clean()
                opacity: enabled || root.presentation.isCleaning ? 1 : 0.45
                contentItem: Item {
                    ZText {
                        id: cleanLabel
                        anchors.centerIn: parent
                        visible: !root.presentation.isCleaning
                        text: clean.text
                        font.weight: Type.semibold
                        color: "white"
                    }
                    SymbolImage {
                        id: cleaningSymbol
                        objectName: "cleaningProgress"
                        anchors.centerIn: parent
                        width: 16
                        height: 16
                        visible: root.presentation.isCleaning
                        name: "arrow.triangle.2.circlepath"
                        color: "white"
                        RotationAnimation on rotation {
                            running: cleaningSymbol.visible
                            from: 0
                            to: 360
                            duration: 1200
                            loops: Animation.Infinite
                            onRunningChanged: if (!running) cleaningSymbol.rotation = 0
                        }
                    }
                }
                background: Rectangle {
                    radius: 8
                    color: Colors.zavikDanger
                    opacity: clean.pressed ? 0.75 : 1
                    FocusRing {
                        cornerRadius: 8
                        visible: clean.visualFocus
                    }
                }
            }
        }
    }
}
