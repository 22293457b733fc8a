import QtQuick
import QtQuick.Layouts
import Zavik.Ui

// The quick panel: the automation's state, then its sections (automation; logs, undo and Trash clean-up;
// Zavik and its settings, and its Quit where no tray menu has one; the pinned rules when there are any; the history readout; the update row with the
// version). Rows close the panel through `viewModel`; QuickPanelPresentation decides what each shows and does.
Item {
    id: panel

    property StatusQuickPanelViewModel viewModel: null
    readonly property QuickPanelPresentation presentation: quick
    // The card's corners; the window is cut to them where its see-through corners would show black.
    readonly property real cornerRadius: 14
    // Cut so, the window has nothing drawn behind it: its material is then opaque.
    property bool isCutToShape: false

    // 306 px, wider only where a translation would otherwise be cut (the window takes this width).
    implicitWidth: Math.max(306, Math.ceil(sections.implicitWidth) + 16)
    implicitHeight: sections.implicitHeight + 20

    QuickPanelPresentation {
        id: quick
        store: Store
        updateService: UpdateService
        viewModel: panel.viewModel
    }
    // Read once per change: the presentation builds the whole map on each read.
    readonly property var header: quick.header
    readonly property var rows: quick.rows

    // A row as the presentation describes it: {title, subtitle, systemImage, isEmphasized,
    // showsDisclosureIndicator, isDisabled}.
    component PanelRow: ZavikMenuBarActionRow {
        required property var look
        title: look.title
        subtitle: look.subtitle
        systemImage: look.systemImage
        isEmphasized: look.isEmphasized
        showsDisclosureIndicator: look.showsDisclosureIndicator
        isDisabled: look.isDisabled
    }

    WindowCutGround {
        visible: panel.isCutToShape
    }

    // Stands for the translucent popover: Linux draws no blur behind it, and no shadow around a frameless
    // window, so a hairline keeps its edge apart from what lies behind.
    Rectangle {
        objectName: "material"
        anchors.fill: parent
        radius: panel.cornerRadius
        color: ColorScheme.reduceTransparency || panel.isCutToShape ? Colors.zavikModalPanel : Colors.materialRegular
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
                name: panel.header.systemImage
                color: Colors.fade(Colors.primaryText, panel.header.iconOpacity)
            }
            ZText {
                objectName: "headerText"
                Layout.fillWidth: true
                text: panel.header.text
                font.pixelSize: Type.caption
                font.weight: Type.semibold
                color: Colors.zavikSecondaryText
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }

        ZavikMenuBarSection {
            objectName: "automationSection"
            PanelRow {
                objectName: "automationRow"
                look: panel.rows.automation
                onClicked: quick.toggleBackgroundAutomation()
            }
        }

        ZavikMenuBarSection {
            objectName: "historySection"
            PanelRow {
                objectName: "viewLogsRow"
                look: panel.rows.viewLogs
                onClicked: quick.showHistoryPanel()
            }
            PanelRow {
                objectName: "undoRow"
                look: panel.rows.undo
                onClicked: quick.undoLast()
            }
            PanelRow {
                objectName: "trashRow"
                look: panel.rows.trash
                onClicked: quick.showTrashCleanup()
            }
        }

        ZavikMenuBarSection {
            objectName: "windowSection"
            PanelRow {
                objectName: "openRow"
                look: panel.rows.open
                onClicked: quick.openZavik()
            }
            PanelRow {
                objectName: "settingsRow"
                look: panel.rows.settings
                onClicked: quick.showSettings()
            }
            PanelRow {
                objectName: "quitRow"
                visible: quick.showsQuitRow
                look: panel.rows.quit
                onClicked: quick.quit()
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
                PanelRow {
                    objectName: "updateRow"
                    look: panel.rows.update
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
