import QtQuick
import QtQuick.Layouts
import Zavik.Ui

// The Trash clean-up panel: the automatic Trash policy and the start of the empty-folder clean-up. Every
// control writes the store's policy through the presentation, which reports each real change once; the
// amounts are written on each accepted keystroke and reported when typing ends or the panel closes. The
// panel keeps nothing of its own.
GlassSurface {
    id: root

    required property TrashCleanupPresentation presentation
    readonly property var texts: presentation.texts
    readonly property color sweepTint: Qt.rgba(245 / 255, 158 / 255, 11 / 255, 1)
    signal close()
    signal emptyFolderCleanup()

    width: 596
    implicitWidth: 596
    implicitHeight: content.implicitHeight + 48
    cornerRadius: 20

    ColumnLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 24
        spacing: 16

        ModalHeader {
            Layout.fillWidth: true
            title: root.texts.title
            systemImage: "trash"
            closeHelp: root.texts.closeHelp
            onClose: root.close()
        }

        // Shown while the last Trash refresh found the Trash unreadable.
        Rectangle {
            objectName: "accessWarning"
            Layout.fillWidth: true
            visible: root.presentation.isAccessBlocked
            implicitHeight: warningRow.implicitHeight + 20
            radius: 12
            color: Colors.fade(Colors.zavikWarning, 0.10)
            border.width: 1
            border.color: Colors.fade(Colors.zavikWarning, 0.28)
            RowLayout {
                id: warningRow
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                anchors.topMargin: 10
                anchors.bottomMargin: 10
                spacing: 10
                Item {
                    Layout.preferredWidth: 24
                    Layout.preferredHeight: 24
                    SymbolImage {
                        anchors.centerIn: parent
                        width: 16
                        height: 16
                        name: "lock.trianglebadge.exclamationmark"
                        color: Colors.zavikWarning
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    ZText {
                        Layout.fillWidth: true
                        text: root.texts.accessTitle
                        font.pixelSize: Type.caption
                        font.weight: Type.semibold
                    }
                    ZText {
                        objectName: "accessMessage"
                        Layout.fillWidth: true
                        text: root.presentation.accessWarningMessage
                        font.pixelSize: Type.caption2
                        color: Colors.zavikSubtleText
                        wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                    }
                }
                PlainTextButton {
                    objectName: "openTrashFolder"
                    text: root.texts.accessButton
                    onClicked: root.presentation.openBlockedTrashFolder()
                }
            }
        }

        Rectangle {
            objectName: "policyControls"
            Layout.fillWidth: true
            implicitHeight: rows.implicitHeight + 16
            radius: 14
            color: Colors.fade(Colors.zavikControlFill, 0.10)
            ColumnLayout {
                id: rows
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                spacing: 0

                SettingRow {
                    title: root.texts.retentionTitle
                    detail: root.texts.retentionDetail
                    systemImage: "calendar.badge.clock"
                    Row {
                        spacing: 8
                        ToggleSwitch {
                            objectName: "retentionSwitch"
                            // A screen reader names each switch by its row.
                            Accessible.name: root.texts.retentionTitle
                            anchors.verticalCenter: parent.verticalCenter
                            isOn: root.presentation.retentionEnabled
                            onFlipped: on => root.presentation.setRetentionEnabled(on)
                        }
                        TrashAmountInput {
                            objectName: "retentionInput"
                            anchors.verticalCenter: parent.verticalCenter
                            enabled: root.presentation.retentionEnabled
                            fieldWidth: 44
                            menuWidth: 82
                            amountText: root.presentation.retentionAmountText
                            unitTitles: root.presentation.retentionUnitTitles
                            unit: root.presentation.retentionUnit
                            onAmountTyped: text => root.presentation.typeRetentionAmount(text)
                            onAmountCommitted: text => root.presentation.commitRetentionAmount(text)
                            onUnitChosen: unit => root.presentation.setRetentionUnit(unit)
                        }
                    }
                }
                SettingsDivider {}
                SettingRow {
                    title: root.texts.sizeTitle
                    detail: root.texts.sizeDetail
                    systemImage: "externaldrive"
                    Row {
                        spacing: 8
                        ToggleSwitch {
                            objectName: "sizeSwitch"
                            Accessible.name: root.texts.sizeTitle
                            anchors.verticalCenter: parent.verticalCenter
                            isOn: root.presentation.sizeLimitEnabled
                            onFlipped: on => root.presentation.setSizeLimitEnabled(on)
                        }
                        TrashAmountInput {
                            objectName: "sizeInput"
                            anchors.verticalCenter: parent.verticalCenter
                            enabled: root.presentation.sizeLimitEnabled
                            fieldWidth: 54
                            menuWidth: 58
                            amountText: root.presentation.sizeAmountText
                            unitTitles: root.presentation.sizeUnitTitles
                            unit: root.presentation.sizeUnit
                            onAmountTyped: text => root.presentation.typeSizeAmount(text)
                            onAmountCommitted: text => root.presentation.commitSizeAmount(text)
                            onUnitChosen: unit => root.presentation.setSizeUnit(unit)
                        }
                    }
                }
                SettingsDivider {}
                SettingRow {
                    title: root.texts.oversizedTitle
                    detail: root.texts.oversizedDetail
                    systemImage: "exclamationmark.triangle"
                    TrashOversizedBehaviorControl {
                        objectName: "oversizedControl"
                        enabled: root.presentation.sizeLimitEnabled
                        titles: root.presentation.oversizedTitles
                        selection: root.presentation.oversizedBehavior
                        onChosen: selection => root.presentation.setOversizedBehavior(selection)
                    }
                }
                SettingsDivider {}
                SettingRow {
                    title: root.texts.appSweepTitle
                    detail: root.texts.appSweepDetail
                    systemImage: "app.dashed"
                    ToggleSwitch {
                        objectName: "appSweepSwitch"
                        Accessible.name: root.texts.appSweepTitle
                        tint: root.sweepTint
                        isOn: root.presentation.appSweepEnabled
                        onFlipped: on => root.presentation.setAppSweepEnabled(on)
                    }
                }
                SettingsDivider {}
                SettingRow {
                    title: root.texts.diskImageTitle
                    detail: root.texts.diskImageDetail
                    systemImage: "externaldrive.badge.xmark"
                    ToggleSwitch {
                        objectName: "diskImageSwitch"
                        Accessible.name: root.texts.diskImageTitle
                        tint: root.sweepTint
                        isOn: root.presentation.diskImageAutoEjectEnabled
                        onFlipped: on => root.presentation.setDiskImageAutoEjectEnabled(on)
                    }
                }
                SettingsDivider {}
                SettingRow {
                    title: root.texts.emptyFolderTitle
                    detail: root.texts.emptyFolderDetail
                    systemImage: "folder.badge.minus"
                    PushButton {
                        objectName: "emptyFolderScan"
                        text: root.texts.scan
                        implicitHeight: 24
                        font.pixelSize: Type.caption
                        onClicked: root.emptyFolderCleanup()
                    }
                }
            }
        }
    }
}
