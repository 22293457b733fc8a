import QtQuick
import QtQuick.Layouts
import Zavik.Ui

// The rules page: the header above the rule list, and over them, back to front, the creation notice (18),
// the execution overlay (20), the Dry Run, monitored-folders and Trash panels (24), the rule-health panel
// (25) and the empty-folder clean-up panel (26). The layers are plain items of the page, not popups: a
// popup would lie over every page of the window and over the settings panel too. What shows and what each
// control does is decided by RulesPageController.
FocusScope {
    id: root

    readonly property RulesPageController controller: page
    // The band at the page's bottom where the window shows its undo toast: the run panel, which a finished
    // run's toast comes up under, stays clear of it. A fixed band, never the toast of the moment: the panel
    // must not change its size as the run ends and the toast arrives.
    property real toastBand: 0

    // Parts that arrive with their own work, plugged in by whoever assembles the window. Each panel slot
    // is shown in its layer while the page has it open; a layer with no panel stays closed.
    property Component ruleEditor: null
    // The source-application suggestions under a condition row of that kind: the row hands itself in as
    // `conditionRow`, and a choice is written through the row like a typed value.
    property Component sourceApplicationStrip: Component {
        SourceApplicationSuggestionStrip {
            property var conditionRow
            selection: conditionRow ? conditionRow.value : ""
            onSelectionEdited: value => {
                if (conditionRow) conditionRow.valueEdited(value)
            }
        }
    }
    // Lists and edits the global exclusions through the controller's addGlobalExclusion, updateExclusion
    // and removeExclusion (by exclusion id), over `controller.exclusions`.
    property Component globalExclusionSection: Component {
        RuleExclusionSection {
            title: root.controller.texts.exclusionsTitle
            detail: root.controller.texts.exclusionsDetail
            exclusions: root.controller.exclusions
            host: root.controller
        }
    }
    property Component emptyState: Component {
        RuleBuilderEmptyState {
            title: root.controller.texts.emptyTitle
            detail: root.controller.texts.emptyDetail
            pickFolderText: root.controller.texts.emptyPickFolder
            onPickFolderRequested: root.controller.pickMonitoredFolder()
            onAddRequested: root.controller.addRule()
        }
    }
    // Chosen with `a ? a : b`, never `a ?? b`: Qt 6.4's compiled bindings test an object against null
    // as a boolean, so a missing panel counted as present and the page's own never opened.
    property Component executionOverlay: null
    property Component dryRunPanel: null
    property Component folderPanel: Component {
        MonitoredFoldersPanel {
            objectName: "folderPanel"
            presentation: MonitoredFoldersPresentation { store: Store }
            onContinueSelection: page.chooseMonitoredFolders()
            onAddWhitelist: page.chooseFolderWhitelist()
            onClose: page.closeFolderPanel()
        }
    }
    property Component trashPanel: Component {
        TrashCleanupPanel {
            objectName: "trashPanel"
            presentation: TrashCleanupPresentation { store: Store }
            onClose: page.closeTrashPanel()
            onEmptyFolderCleanup: page.chooseEmptyFolderScanRoots()
        }
    }
    property Component ruleHealthPanel: Component {
        RuleHealthPanel {
            objectName: "ruleHealthPanel"
            health: page.ruleHealth
            onRefresh: page.inspectRuleHealth()
            onClose: page.closeRuleHealthPresentation()
        }
    }

    RulesPageController {
        id: page
        objectName: "rulesPageController"
        store: Store
        Component.onCompleted: pageShown()
    }
    // The window closing is the page going away too; edits are saved at once.
    Connections {
        target: root.Window.window
        function onVisibleChanged() {
            if (root.Window.window.visible) page.pageShown()
            else page.pageHidden()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 16
        RulesPageHeader {
            objectName: "rulesHeader"
            Layout.fillWidth: true
            controller: page
        }
        RuleList {
            objectName: "ruleList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            controller: page
            ruleEditor: root.ruleEditor
            sourceApplicationStrip: root.sourceApplicationStrip
            globalExclusionSection: root.globalExclusionSection
            emptyState: root.emptyState
        }
    }

    Presence {
        objectName: "noticeLayer"
        z: 18
        kind: "toast"
        shown: page.notice.isShown
        width: notice.implicitWidth
        height: notice.implicitHeight
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 20
        RuleCreationNotice {
            id: notice
            objectName: "creationNotice"
            // Kept while the notice leaves, so it fades out with its own words.
            property string shownMessage
            message: shownMessage
            undoTitle: page.notice.undoTitle
            onUndo: page.notice.undoRuleCreation()
            Connections {
                target: page.notice
                function onChanged() { if (page.notice.isShown) notice.shownMessage = page.notice.message }
            }
        }
    }

    RulesPageLayer {
        objectName: "executionLayer"
        z: 20
        shown: Store.hasRuleExecutionSession
        panel: root.executionOverlay ? root.executionOverlay : executionOverlayPanel
        dismissible: false
        Component {
            id: executionOverlayPanel
            RuleExecutionOverlay {
                objectName: "executionOverlay"
                height: Math.min(540, root.height - 2 * (root.toastBand + 8))
            }
        }
    }
    RulesPageLayer {
        objectName: "dryRunLayer"
        z: 24
        shown: page.dryRunRuleId.length > 0
        panel: root.dryRunPanel ? root.dryRunPanel : dryRunPanelComponent
        onDismiss: page.closeDryRunPresentation()
        Component {
            id: dryRunPanelComponent
            RuleDryRunPanel {
                objectName: "dryRunPanel"
                page: root.controller
                // The list takes the page's free height, and the panel a width that keeps the collision and
                // protection notes short, up to a size where the rows stop gaining room.
                width: Math.max(Math.min(760, root.width - 24), Math.min(root.width - 120, 920))
                height: Math.max(Math.min(560, root.height - 24), Math.min(root.height - 40, 860))
            }
        }
    }
    RulesPageLayer {
        objectName: "folderLayer"
        z: 24
        shown: page.isFolderPanelPresented
        panel: root.folderPanel
        onDismiss: page.closeFolderPanel()
    }
    RulesPageLayer {
        objectName: "trashLayer"
        z: 24
        shown: Store.isTrashPanelPresented
        panel: root.trashPanel
        onDismiss: page.closeTrashPanel()
    }
    RulesPageLayer {
        objectName: "ruleHealthLayer"
        z: 25
        shown: page.isRuleHealthPresented
        panel: root.ruleHealthPanel
        onDismiss: page.closeRuleHealthPresentation()
    }
    RulesPageLayer {
        objectName: "emptyFolderLayer"
        z: 26
        shown: page.isEmptyFolderPanelPresented
        panel: emptyFolderPanel
        onDismiss: page.closeEmptyFolderPanel()
    }
    Component {
        id: emptyFolderPanel
        EmptyFolderCleanupPanel {
            objectName: "emptyFolderPanel"
            presentation: EmptyFolderCleanupPresentation {
                store: Store
                roots: page.emptyFolderScanRoots
            }
            onClose: page.closeEmptyFolderPanel()
        }
    }

    RuleImportQuestion {
        transfer: page.packages
    }
}
