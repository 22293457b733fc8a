import QtQuick
import QtQuick.Layouts
import Zavik.Ui

// The settings panel over the main window: the sliding tabs and the rows of the chosen tab. Controls
// write the store; what a change then does is the host's (ContentViewPresentation's observers).
FocusScope {
    id: root

    required property ContentViewPresentation host
    readonly property SettingsPresentation settings: prefs
    readonly property var texts: prefs.texts
    readonly property int tab: Store.settingsTab

    implicitWidth: 596
    implicitHeight: Math.max(528, column.implicitHeight + 48)

    SettingsPresentation {
        id: prefs
        store: Store
        updateService: UpdateService
    }

    GlassSurface {
        anchors.fill: parent
        cornerRadius: 20
    }

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 24
        spacing: 16

        SettingsTabs {
            objectName: "settingsTabs"
            titles: prefs.tabTitles
            selectedIndex: root.tab
            onSelected: (index) => prefs.selectTab(index)
        }

        Item {
            Layout.fillWidth: true
            implicitHeight: rows.implicitHeight + 16

            Rectangle {
                anchors.fill: parent
                radius: 14
                color: Colors.fade(Colors.zavikControlFill, 0.1)
            }

            Item {
                id: rows
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                anchors.topMargin: 8
                anchors.bottomMargin: 8
                implicitHeight: root.tab === 0 ? general.implicitHeight
                              : root.tab === 1 ? menuBar.implicitHeight : sidebar.implicitHeight

                ColumnLayout {
                    id: general
                    objectName: "generalTab"
                    width: parent.width
                    spacing: 0
                    visible: root.tab === 0

                    SettingRow {
                        title: root.texts.languageTitle
                        detail: root.texts.languageDetail
                        systemImage: "globe"
                        MenuPicker {
                            objectName: "languagePicker"
                            choices: prefs.languageChoices
                            onChosen: (value) => prefs.chooseLanguage(value)
                        }
                    }
                    SettingsDivider {}
                    SettingRow {
                        title: root.texts.scheduledScanTitle
                        detail: root.texts.scheduledScanDetail
                        systemImage: "timer"
                        MenuPicker {
                            objectName: "scheduledScanPicker"
                            choices: prefs.scheduledScanChoices
                            onChosen: (value) => prefs.chooseScheduledScanInterval(value)
                        }
                    }
                    SettingsDivider {}
                    SettingRow {
                        title: root.texts.ruleSyncTitle
                        detail: prefs.ruleSyncDetail
                        systemImage: "icloud"
                        Row {
                            spacing: 8
                            NeutralActionPill {
                                objectName: "syncNow"
                                anchors.verticalCenter: parent.verticalCenter
                                visible: prefs.ruleSyncPillVisible
                                enabled: prefs.ruleSyncPillEnabled
                                text: prefs.ruleSyncPillText
                                onClicked: root.host.onRuleSyncNow()
                            }
                            ToggleSwitch {
                                objectName: "ruleSyncSwitch"
                                anchors.verticalCenter: parent.verticalCenter
                                Accessible.name: root.texts.ruleSyncTitle
                                isOn: prefs.ruleSyncPillVisible
                                onFlipped: (on) => prefs.setRuleSyncEnabled(on)
                            }
                        }
                    }
                    SettingsDivider { visible: prefs.ruleSyncPillVisible }
                    SettingRow {
                        objectName: "syncFolderRow"
                        visible: prefs.ruleSyncPillVisible
                        title: root.texts.syncFolderTitle
                        detail: prefs.ruleSyncFolderDetail
                        systemImage: "folder"
                        NeutralActionPill {
                            objectName: "chooseSyncFolder"
                            text: root.texts.chooseSyncFolder
                            onClicked: prefs.chooseRuleSyncFolder()
                        }
                    }
                    SettingsDivider { visible: prefs.ruleSyncPillVisible }
                    SettingRow {
                        objectName: "syncCodeRow"
                        visible: prefs.ruleSyncPillVisible
                        title: root.texts.syncCodeTitle
                        detail: prefs.ruleSyncCodeDetail
                        systemImage: "lock"
                        Row {
                            spacing: 8
                            NeutralActionPill {
                                objectName: "copySyncCode"
                                visible: prefs.ruleSyncCodeShown
                                text: root.texts.copyCode
                                onClicked: prefs.copyRuleSyncCode()
                            }
                            NeutralActionPill {
                                objectName: "showSyncCode"
                                enabled: prefs.ruleSyncCodeCanShow
                                text: prefs.ruleSyncCodeShown ? root.texts.hideCode : root.texts.showCode
                                onClicked: prefs.toggleRuleSyncCode()
                            }
                            NeutralActionPill {
                                objectName: "enterSyncCode"
                                text: root.texts.enterCode
                                onClicked: {
                                    prefs.setRuleSyncCodeEntryVisible(!prefs.ruleSyncCodeEntryVisible)
                                    if (prefs.ruleSyncCodeEntryVisible)
                                        codeField.forceActiveFocus(Qt.TabFocusReason)
                                }
                            }
                        }
                    }
                    ColumnLayout {
                        objectName: "syncCodeEntry"
                        visible: prefs.ruleSyncPillVisible && prefs.ruleSyncCodeEntryVisible
                        Layout.fillWidth: true
                        Layout.leftMargin: 44
                        Layout.bottomMargin: 10
                        spacing: 6
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 8
                            RuleEditingTextField {
                                id: codeField
                                objectName: "syncCodeField"
                                Layout.fillWidth: true
                                Layout.preferredHeight: 28
                                bordered: true
                                placeholder: root.texts.codePlaceholder
                                value: prefs.ruleSyncCodeDraft
                                onEdited: (typed) => prefs.ruleSyncCodeDraft = typed
                                onAccepted: prefs.useRuleSyncCode()
                            }
                            NeutralActionPill {
                                objectName: "useSyncCode"
                                enabled: prefs.ruleSyncCodeCanUse
                                text: root.texts.useCode
                                onClicked: prefs.useRuleSyncCode()
                            }
                        }
                        ZText {
                            objectName: "syncCodeError"
                            Layout.fillWidth: true
                            visible: text.length > 0
                            Accessible.role: Accessible.AlertMessage
                            Accessible.name: text
                            text: prefs.ruleSyncCodeError
                            font.pixelSize: Type.caption
                            color: Colors.zavikDanger
                            wrapMode: Text.Wrap
                        }
                    }
                    SettingsDivider {}
                    // Linux has no settings page that grants file access, so the row only informs.
                    SettingRow {
                        title: root.texts.fullDiskAccessTitle
                        detail: root.texts.fullDiskAccessDetail
                        systemImage: "lock.shield"
                    }
                    SettingsDivider {}
                    SettingRow {
                        title: root.texts.updatesTitle
                        detail: prefs.updateDetail
                        systemImage: "arrow.down.circle"
                        NeutralActionPill {
                            objectName: "checkForUpdates"
                            enabled: prefs.updatePillEnabled
                            text: prefs.updatePillText
                            onClicked: root.host.onCheckForUpdates()
                        }
                    }
                    SettingsDivider {}
                    SettingRow {
                        title: root.texts.aboutTitle
                        detail: prefs.aboutDetail
                        systemImage: "info.circle"
                        NeutralActionPill {
                            objectName: "openAbout"
                            text: root.texts.viewAbout
                            onClicked: root.host.onOpenAbout()
                        }
                    }
                }

                ColumnLayout {
                    id: menuBar
                    objectName: "menuBarTab"
                    width: parent.width
                    spacing: 0
                    visible: root.tab === 1

                    SettingRow {
                        title: root.texts.menuBarResidentTitle
                        detail: root.texts.menuBarResidentDetail
                        systemImage: "menubar.rectangle"
                        StatusPill { objectName: "trayIconState"; text: root.texts.trayState; isEmphasized: prefs.isTrayShown }
                    }
                    SettingsDivider {}
                    SettingRow {
                        title: root.texts.launchAtLoginTitle
                        detail: prefs.launchAtLoginDetail
                        systemImage: "power"
                        Row {
                            spacing: 10
                            StatusPill {
                                objectName: "launchAtLoginStatus"
                                anchors.verticalCenter: parent.verticalCenter
                                visible: text.length > 0
                                text: Store.launchAtLoginStatusMessage
                                isEmphasized: prefs.launchAtLoginPillEmphasized
                            }
                            ToggleSwitch {
                                objectName: "launchAtLoginSwitch"
                                anchors.verticalCenter: parent.verticalCenter
                                Accessible.name: root.texts.launchAtLoginTitle
                                tint: Qt.rgba(245 / 255, 158 / 255, 11 / 255, 1)
                                isOn: Store.launchAtLogin
                                onFlipped: (on) => prefs.setLaunchAtLogin(on)
                            }
                        }
                    }
                    SettingsDivider {}
                    SettingRow {
                        title: root.texts.healthStatusTitle
                        detail: root.texts.healthStatusDetail
                        systemImage: "heart.text.square"
                        StatusPill { text: root.texts.trayState; isEmphasized: prefs.isTrayShown }
                    }
                    SettingsDivider {}
                    SettingRow {
                        title: root.texts.quickActionsTitle
                        detail: root.texts.quickActionsDetail
                        systemImage: "bolt"
                        StatusPill { text: root.texts.defaultValue; isEmphasized: false }
                    }
                }

                ColumnLayout {
                    id: sidebar
                    objectName: "sidebarTab"
                    width: parent.width
                    spacing: 0
                    visible: root.tab === 2

                    SettingRow {
                        enabled: prefs.sidebarAvailable
                        title: root.texts.showSidebarTitle
                        detail: root.texts.showSidebarDetail
                        systemImage: "sidebar.left"
                        ToggleSwitch {
                            objectName: "sidebarSwitch"
                            Accessible.name: root.texts.showSidebarTitle
                            isOn: Store.sidebarEnabled
                            onFlipped: (on) => prefs.setSidebarEnabled(on)
                        }
                    }
                    SettingsDivider {}
                    SettingRow {
                        title: root.texts.dockSideTitle
                        detail: root.texts.dockSideDetail
                        systemImage: "rectangle.lefthalf.inset.filled"
                        Row {
                            spacing: 6
                            enabled: prefs.sidebarControlsEnabled
                            ChipButton {
                                objectName: "dockLeft"
                                text: root.texts.dockLeft
                                selected: Store.sidebarDockSide === Cases.SidebarDockSide.left
                                onClicked: prefs.chooseDockSide(Cases.SidebarDockSide.left)
                            }
                            ChipButton {
                                objectName: "dockRight"
                                text: root.texts.dockRight
                                selected: Store.sidebarDockSide === Cases.SidebarDockSide.right
                                onClicked: prefs.chooseDockSide(Cases.SidebarDockSide.right)
                            }
                        }
                    }
                    SettingsDivider {}
                    SettingRow {
                        title: root.texts.overFullscreenTitle
                        detail: root.texts.overFullscreenDetail
                        systemImage: "arrow.up.left.and.arrow.down.right"
                        ToggleSwitch {
                            objectName: "overFullscreenSwitch"
                            enabled: prefs.sidebarControlsEnabled
                            Accessible.name: root.texts.overFullscreenTitle
                            isOn: Store.sidebarOverFullscreen
                            onFlipped: (on) => prefs.setSidebarOverFullscreen(on)
                        }
                    }
                    SettingsDivider {}
                    SettingRow {
                        title: root.texts.switchSide
                        detail: root.texts.switchSideDetail
                        systemImage: "arrow.left.arrow.right"
                        ChipButton {
                            objectName: "switchSide"
                            horizontalPadding: 12
                            enabled: prefs.sidebarControlsEnabled
                            text: root.texts.switchSide
                            bold: true
                            onClicked: prefs.switchDockSide()
                        }
                    }
                }
            }
        }
    }
}
