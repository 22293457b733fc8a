import QtQuick
import QtQuick.Layouts
import Zavik.Ui

// The quick panel: the automation's state, then its sections (automation; logs, undo and Trash clean-up;
// Zavik and its settings; the pinned rules when there are any; the history readout; the update row with the
// version). Rows close the panel through `viewModel`; QuickPanelPresentation decides what each shows and does.
Item {
    id: panel

    property StatusQuickPanelViewModel viewModel: null
    readonly property QuickPanelPresentation presentation: quick

    // 306 px, wider only where a translation would otherwise be cut (the window takes this width).
    implicitWidth: Math.max(306, Math.ceil(sections.implicitWidth) + 16)
    implicitHeight: sections.implicitHeight + 20

    QuickPanelPresentation {
        id: quick
        store: Store
        updateService: UpdateService
        viewModel: panel.viewModel
    }

    // Stands for the translucent popover: Linux draws no blur behind it, and no shadow around a frameless
    // window, so a hairline keeps its edge apart from what lies behind.
    Rectangle {
        objectName: "material"
        anchors.fill: parent
        radius: 14
        color: ColorScheme.reduceTransparency ? Colors.zavikModalPanel : Colors.materialRegular
        border.width: 1
        border.color: Colors.zavikHairline
    }

    ColumnLayout {
        id: sections
        x: 8
        y: 10
        width: parent.width - 16
        spacing: 8

        RowLayout {
            objectName: "header"
            Layout.fillWidth: true
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            Layout.bottomMargin: 2
            spacing: 10
            SymbolImage {
                objectName: "headerIcon"
                Layout.preferredWidth: 22
                Layout.preferredHeight: 22
                name: quick.header.systemImage
                color: Colors.fade(Colors.primaryText, quick.header.iconOpacity)
            }
            ZText {
                objectName: "headerText"
                Layout.fillWidth: true
                text: quick.header.text
                font.pixelSize: Type.caption
                font.weight: Type.semibold
                color: Colors.zavikSecondaryText
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }

        ZavikMenuBarSection {
            objectName: "automationSection"
            ZavikMenuBarActionRow {
                objectName: "automationRow"
                title: quick.rows.automation.title
                subtitle: quick.rows.automation.subtitle
                systemImage: quick.rows.automation.systemImage
                isEmphasized: true
                onClicked: quick.toggleBackgroundAutomation()
            }
        }

        ZavikMenuBarSection {
            objectName: "historySection"
            ZavikMenuBarActionRow {
                objectName: "viewLogsRow"
                title: quick.rows.viewLogs.title
                systemImage: quick.rows.viewLogs.systemImage
                showsDisclosureIndicator: true
                onClicked: quick.showHistoryPanel()
            }
            ZavikMenuBarActionRow {
                objectName: "undoRow"
                title: quick.rows.undo.title
                systemImage: quick.rows.undo.systemImage
                showsDisclosureIndicator: true
                isDisabled: quick.rows.undo.isDisabled
                onClicked: quick.undoLast()
            }
            ZavikMenuBarActionRow {
                objectName: "trashRow"
                title: quick.rows.trash.title
                systemImage: quick.rows.trash.systemImage
                showsDisclosureIndicator: true
                onClicked: quick.showTrashCleanup()
            }
        }

        ZavikMenuBarSection {
            objectName: "windowSection"
            ZavikMenuBarActionRow {
                objectName: "openRow"
                title: quick.rows.open.title
                systemImage: quick.rows.open.systemImage
                showsDisclosureIndicator: true
                onClicked: quick.openZavik()
            }
            ZavikMenuBarActionRow {
                objectName: "settingsRow"
                title: quick.rows.settings.title
                systemImage: quick.rows.settings.systemImage
                showsDisclosureIndicator: true
                onClicked: quick.showSettings()
            }
        }

        ZavikMenuBarSection {
            objectName: "rulesSection"
            visible: quick.pinnedRules.length > 0
            ZavikMenuBarRulesSection {
                title: quick.rulesTitle
                rules: quick.pinnedRules
                onSwitched: (ruleId, isEnabled) => quick.setRuleEnabled(ruleId, isEnabled)
            }
        }

        ZavikMenuBarSection {
            objectName: "summarySection"
            ZavikQuickHistorySummary {
                objectName: "historySummary"
                onClicked: quick.showHistoryPanel()
            }
        }

        ZavikMenuBarSection {
            objectName: "updateSection"
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                ZavikMenuBarActionRow {
                    objectName: "updateRow"
                    title: quick.rows.update.title
                    systemImage: quick.rows.update.systemImage
                    isDisabled: quick.rows.update.isDisabled
                    onClicked: quick.runUpdateAction()
                }
                ZText {
                    objectName: "versionText"
                    Layout.rightMargin: 8
                    text: quick.versionText
                    font.pixelSize: 11
                    font.weight: Type.medium
                    color: Colors.zavikSubtleText
                    maximumLineCount: 1
                }
            }
        }
    }
}
