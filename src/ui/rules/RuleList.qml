import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Zavik.Ui

// The rules page's scrolling body: the getting-started guide, one card per rule in rule order (or the
// empty state), the button that adds a global exclusion and the global exclusions. The cards follow a
// model keyed by rule id, so an edit, an insert above or a move leaves every card as it was; a card
// scrolled away and back comes back as open or closed as it was left.
ListView {
    id: list

    required property RulesPageController controller
    // The expanded card body, handed to each card.
    property Component ruleEditor: null
    // Handed on to each card's condition rows of the source-application kind.
    property Component sourceApplicationStrip: null
    // Under "Add Global Exclusion": the section that lists and edits the global exclusions.
    property Component globalExclusionSection: null
    // Shown instead of the cards when there is no rule and no guide.
    property Component emptyState: null

    readonly property real sideInset: 28
    // Expanded cards by rule id; a new delegate for a rule reads its state from here.
    property var expandedRules: ({})

    clip: true
    spacing: 12
    // A card added above or a guide that grows moves the current row; no highlight is drawn, and one gliding
    // after it would draw frame after frame until it caught up.
    highlightFollowsCurrentItem: false
    boundsBehavior: Flickable.StopAtBounds
    reuseItems: false
    model: controller.rules
    T.ScrollBar.vertical: OverlayScrollBar {}

    header: Item {
        width: list.width
        height: guide.visible ? guide.implicitHeight + list.spacing : 0
        RuleGettingStartedGuide {
            id: guide
            objectName: "guide"
            visible: list.controller.guide.shown === true
            x: list.sideInset
            width: parent.width - 2 * list.sideInset
            card: list.controller.guide
            onActionRequested: list.controller.runGuideAction()
        }
    }

    delegate: Item {
        id: row
        required property string ruleId
        width: list.width
        height: card.height

        RuleCard {
            id: card
            objectName: "ruleCard"
            x: list.sideInset
            width: parent.width - 2 * list.sideInset
            height: implicitHeight
            ruleId: row.ruleId
            sourceApplicationStrip: list.sourceApplicationStrip
            onPreviewRequested: list.controller.previewRule(row.ruleId)
            onExecuteRequested: list.controller.executeRule(row.ruleId)
            onDeleteRequested: list.controller.deleteRule(row.ruleId)
            onExpandedChanged: {
                const next = Object.assign({}, list.expandedRules)
                if (expanded) next[row.ruleId] = true
                else delete next[row.ruleId]
                list.expandedRules = next
            }
            Component.onCompleted: {
                // The card's own full editor unless the host gives another.
                if (list.ruleEditor !== null) editor = list.ruleEditor
                expanded = list.expandedRules[row.ruleId] === true
            }
        }
    }

    footer: Column {
        width: list.width
        topPadding: list.count > 0 ? list.spacing : 0
        bottomPadding: 28
        spacing: 12

        Loader {
            objectName: "emptyStateHost"
            x: list.sideInset
            width: parent.width - 2 * list.sideInset
            active: list.controller.showsEmptyState && list.emptyState !== null
            visible: active
            sourceComponent: list.emptyState
        }
        ToolbarButton {
            objectName: "addGlobalExclusion"
            x: list.sideInset
            text: list.controller.texts.addGlobalExclusion
            systemImage: "minus.circle"
            focusPolicy: Qt.TabFocus
            onClicked: list.controller.addGlobalExclusion()
        }
        Loader {
            objectName: "globalExclusionHost"
            x: list.sideInset
            width: parent.width - 2 * list.sideInset
            active: list.globalExclusionSection !== null
            visible: active
            sourceComponent: list.globalExclusionSection
        }
    }
}
