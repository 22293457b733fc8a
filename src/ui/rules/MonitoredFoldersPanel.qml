import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavik.Ui

// The monitored-folders panel: the watched folders with their switches and the folder whitelist. It
// changes nothing itself: switches and removals go through the presentation, the two choosers through
// the page (`continueSelection`, `addWhitelist`).
GlassSurface {
    id: root

    required property MonitoredFoldersPresentation presentation
    readonly property var texts: presentation.texts
    signal continueSelection()
    signal addWhitelist()
    signal close()

    implicitWidth: 680
    implicitHeight: 520
    cornerRadius: 22

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 18
        spacing: 14

        RowLayout {
            objectName: "header"
            Layout.fillWidth: true
            spacing: 12
            Rectangle {
                Layout.preferredWidth: 38
                Layout.preferredHeight: 38
                Layout.alignment: Qt.AlignTop
                radius: 12
                color: Colors.fade(Colors.zavikControlFill, 0.34)
                SymbolImage {
                    anchors.centerIn: parent
                    width: 18
                    height: 18
                    name: "folder.badge.gearshape"
                    color: Colors.zavikAccent
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                spacing: 4
                ZText {
                    Layout.fillWidth: true
                    text: root.texts.title
                    font.pixelSize: Type.headline
                    font.weight: Type.semibold
                }
                ZText {
                    objectName: "counts"
                    Layout.fillWidth: true
                    text: root.presentation.countText
                    font.pixelSize: Type.subheadline
                    font.weight: Type.semibold
                    color: Colors.zavikSecondaryText
                }
                ZText {
                    Layout.fillWidth: true
                    text: root.texts.note
                    font.pixelSize: Type.caption
                    color: Colors.zavikSubtleText
                    wrapMode: Text.Wrap
                }
            }
            RuleBuilderIconButton {
                objectName: "close"
                Layout.preferredWidth: 30
                Layout.preferredHeight: 30
                Layout.alignment: Qt.AlignTop
                symbol: "xmark"
                symbolSize: 12
                help: root.texts.closeHelp
                ink: Colors.zavikSecondaryText
                onClicked: root.close()
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            radius: 14
            color: Colors.fade(Colors.zavikControlFill, 0.18)
            Flickable {
                id: list
                objectName: "folderList"
                anchors.fill: parent
                anchors.margins: 12
                clip: true
                contentHeight: sections.implicitHeight
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: OverlayScrollBar {}
                ColumnLayout {
                    id: sections
                    width: list.width
                    spacing: 16

                    FolderManagementSection {
                        objectName: "monitoredSection"
                        Layout.fillWidth: true
                        title: root.texts.monitoredTitle
                        systemImage: "dot.radiowaves.left.and.right"
                        isEmpty: root.presentation.folders.length === 0
                        emptyTitle: root.texts.monitoredEmptyTitle
                        emptyMessage: root.texts.monitoredEmptyMessage
                        Repeater {
                            model: root.presentation.folders
                            delegate: MonitoredFolderPanelRow {
                                required property var modelData
                                required property int index
                                Layout.fillWidth: true
                                folder: modelData
                                showsDivider: index < root.presentation.folders.length - 1
                                onEnabledFlipped: on => root.presentation.setFolderEnabled(modelData.id, on)
                            }
                        }
                    }
                    FolderManagementSection {
                        objectName: "whitelistSection"
                        Layout.fillWidth: true
                        title: root.texts.whitelistTitle
                        systemImage: "shield"
                        isEmpty: root.presentation.whitelist.length === 0
                        emptyTitle: root.texts.whitelistEmptyTitle
                        emptyMessage: root.texts.whitelistEmptyMessage
                        Repeater {
                            model: root.presentation.whitelist
                            delegate: FolderWhitelistPanelRow {
                                required property var modelData
                                required property int index
                                Layout.fillWidth: true
                                entry: modelData
                                badgeText: root.texts.excluded
                                removeHelp: root.texts.removeHelp
                                showsDivider: index < root.presentation.whitelist.length - 1
                                onRemove: root.presentation.removeWhitelist(modelData.id)
                            }
                        }
                    }
                }
            }
        }

        RowLayout {
            objectName: "footer"
            Layout.fillWidth: true
            spacing: 10
            SymbolImage {
                Layout.preferredWidth: 12
                Layout.preferredHeight: 12
                name: "folder"
                color: Colors.zavikSubtleText
            }
            ZText {
                Layout.fillWidth: true
                text: root.texts.footer
                font.pixelSize: Type.caption
                color: Colors.zavikSubtleText
                wrapMode: Text.Wrap
            }
            ToolbarButton {
                objectName: "addWhitelist"
                text: root.texts.addWhitelist
                focusPolicy: Qt.TabFocus
                onClicked: root.addWhitelist()
            }
            ZavikWhitePillButtonStyle {
                objectName: "continueSelection"
                text: root.texts.continueSelection
                fontSize: 13
                horizontalPadding: 18
                implicitHeight: 32
                onClicked: root.continueSelection()
            }
        }
    }
}
