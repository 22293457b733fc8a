import QtQuick
import QtQuick.Layouts
import Zavik.Ui

// The full editor of one rule below its card's header: WHEN (match mode, conditions and groups joined by
// their branch, the add buttons, the rule's own exclusions), THEN (the "IF TRUE" marker and the action
// pipeline) and the footer with the rule's execution policy. It places the builder's rows and wires each
// to the card by drag identifier; it keeps nothing of its own.
Column {
    id: root

    property RuleCardController card
    // Handed to every condition row: the source-application suggestions under a row of that kind.
    property Component sourceApplicationStrip: null
    readonly property RuleEditorController editor: editorController
    readonly property RuleExclusionHost exclusionHost: exclusions
    readonly property string ruleId: card ? card.ruleId : ""

    function phrase(source) {
        return Localizer.phrase(source, Store.appLanguage)
    }
    function wiring(identifier) {
        return editorController.rows[identifier] || ({})
    }

    spacing: 26

    RuleEditorController {
        id: editorController
        card: root.card
    }
    RuleExclusionHost {
        id: exclusions
        card: root.card
    }

    Rectangle {
        width: root.width
        height: 1
        color: Colors.fade(Colors.zavikPanelStroke, 0.58)
    }

    // WHEN
    Column {
        width: root.width
        spacing: 12

        RowLayout {
            x: 56
            width: root.width - 56
            spacing: 10
            RuleBuilderSectionTitle { text: root.phrase("WHEN") }
            Item { Layout.fillWidth: true }
            RuleBuilderChoiceMenu {
                objectName: "matchModeMenu"
                Layout.minimumWidth: implicitWidth
                title: root.phrase(editorController.matchModeLabel)
                minWidth: 104
                choices: [
                    { value: "all", title: root.phrase("Match all conditions") },
                    { value: "any", title: root.phrase("Match any condition") }
                ]
                onChosen: value => editorController.matchAll = value === "all"
            }
        }

        RuleBuilderBranchGroup {
            objectName: "whenBranch"
            width: root.width
            title: editorController.whenTitle
            branchNamespace: editorController.conditionNamespace

            Repeater {
                model: root.card ? root.card.conditions : null
                delegate: RuleBuilderConditionRow {
                    required property var model
                    readonly property string identifier: model.identifier
                    readonly property bool isPrimary: identifier === "rule-condition:primary"
                    readonly property var wiring: root.wiring(identifier)
                    objectName: "conditionRow"
                    width: parent ? parent.width : 0
                    BranchTarget.branchNamespace: editorController.conditionNamespace
                    BranchTarget.targetId: isPrimary ? "primary" : identifier.slice("rule-condition:".length)
                    ruleId: root.ruleId
                    kind: model.kind
                    value: model.value
                    isNegated: model.isNegated
                    relation: wiring.relation || ""
                    dragIdentifier: identifier
                    acceptedDragPrefix: "rule-condition:"
                    canMoveUp: !!wiring.canMoveUp
                    canMoveDown: !!wiring.canMoveDown
                    offersMoveUp: !isPrimary
                    offersDelete: !isPrimary
                    sourceApplicationStrip: root.sourceApplicationStrip
                    onKindChosen: chosen => editorController.setConditionKind(identifier, chosen)
                    onNegationChosen: negated => editorController.setConditionNegated(identifier, negated)
                    onValueEdited: edited => root.card.setConditionValue(identifier, edited)
                    onMoveUp: root.card.moveCondition(identifier, 0)
                    onMoveDown: root.card.moveCondition(identifier, 1)
                    onDuplicate: root.card.duplicateCondition(identifier)
                    onMoveBefore: dragged => root.card.dropCondition(dragged, identifier)
                    onDeleteRequested: editorController.removeCondition(identifier)
                }
            }
            Repeater {
                model: editorController.groups
                delegate: RuleBuilderConditionGroup {
                    required property var model
                    readonly property var wiring: root.wiring(model.identifier)
                    objectName: "conditionGroup"
                    width: parent ? parent.width : 0
                    BranchTarget.branchNamespace: editorController.conditionNamespace
                    BranchTarget.targetId: "group-" + model.groupId
                    card: root.card
                    groupId: model.groupId
                    dragIdentifier: model.identifier
                    canMoveUp: !!wiring.canMoveUp
                    canMoveDown: !!wiring.canMoveDown
                    sourceApplicationStrip: root.sourceApplicationStrip
                    onMoveUp: editorController.moveConditionGroup(model.identifier, 0)
                    onMoveDown: editorController.moveConditionGroup(model.identifier, 1)
                    onDuplicate: editorController.duplicateConditionGroup(model.identifier)
                    onDeleteRequested: editorController.removeConditionGroup(model.identifier)
                }
            }
        }

        Flow {
            x: 46 + 8
            width: root.width - x
            spacing: 8
            RuleBuilderAddButton {
                objectName: "addCondition"
                title: root.phrase("添加条件")
                systemImage: "plus"
                onClicked: editorController.addCondition()
            }
            RuleBuilderAddButton {
                objectName: "addConditionGroup"
                title: root.phrase("添加条件组")
                systemImage: "square.stack.3d.up"
                onClicked: editorController.addConditionGroup()
            }
            RuleBuilderAddButton {
                objectName: "addExclusion"
                title: root.phrase("添加此规则排除")
                systemImage: "minus.circle"
                onClicked: exclusions.addExclusion()
            }
        }

        RuleExclusionSection {
            objectName: "ruleExclusions"
            x: 56
            width: root.width - 56
            title: root.phrase("此规则排除")
            detail: root.phrase("只影响当前规则。命中后会跳过当前规则，但其他规则仍可继续匹配。")
            exclusions: exclusions.exclusions
            host: exclusions
        }
    }

    // THEN
    Column {
        width: root.width
        spacing: 12

        RuleBuilderSectionTitle {
            x: 56
            text: root.phrase("THEN")
        }
        Rectangle {
            x: 56
            width: ifTrue.implicitWidth + 18
            height: 24
            radius: 12
            color: Colors.fade(Colors.zavikControlFill, 0.3)
            border.width: 0.7
            border.color: Colors.fade(Colors.zavikHairline, 0.92)
            ZText {
                id: ifTrue
                anchors.centerIn: parent
                text: root.phrase("IF TRUE")
                font.pixelSize: 10
                font.weight: Type.semibold
            }
        }
        RuleBuilderBranchGroup {
            objectName: "thenBranch"
            width: root.width
            title: editorController.thenTitle
            branchNamespace: editorController.actionNamespace

            Repeater {
                model: root.card ? root.card.actions : null
                delegate: RuleBuilderActionRow {
                    required property var model
                    readonly property string identifier: model.identifier
                    readonly property bool isPrimary: identifier === "primary-action"
                    readonly property var wiring: root.wiring(identifier)
                    objectName: "actionRow"
                    width: parent ? parent.width : 0
                    BranchTarget.branchNamespace: editorController.actionNamespace
                    BranchTarget.targetId: isPrimary ? "primary" : identifier.slice("action-step:".length)
                    ruleId: root.ruleId
                    kind: model.kind
                    value: model.value
                    relation: wiring.relation || ""
                    dragIdentifier: identifier
                    canMoveUp: !!wiring.canMoveUp
                    canMoveDown: !!wiring.canMoveDown
                    offersMoveUp: !isPrimary
                    offersDelete: !isPrimary
                    riskHelp: editorController.riskBadgeHelp
                    onKindChosen: chosen => editorController.setActionKind(identifier, chosen)
                    onValueEdited: edited => root.card.setActionValue(identifier, edited)
                    onMoveUp: root.card.moveAction(identifier, 0)
                    onMoveDown: root.card.moveAction(identifier, 1)
                    onDuplicate: root.card.duplicateAction(identifier)
                    onMoveBefore: dragged => root.card.dropAction(dragged, identifier)
                    onDeleteRequested: editorController.removeActionStep(identifier)
                }
            }
        }
        RuleBuilderAddButton {
            x: 46 + 8
            objectName: "addAction"
            title: root.phrase("添加动作")
            systemImage: "plus"
            onClicked: editorController.addActionStep()
        }
    }

    Rectangle {
        width: root.width
        height: 1
        color: Colors.fade(Colors.zavikPanelStroke, 0.44)
    }

    // The footer wraps rather than squeezes its controls when the card is narrow or a language is long.
    Flow {
        objectName: "policyBar"
        width: root.width
        spacing: 16
        RulePolicyToggle {
            objectName: "backgroundToggle"
            height: 30
            isOn: editorController.allowsBackgroundExecution
            title: "后台执行"
            symbol: "bolt.badge.automatic"
            helpOn: "监听到匹配文件后自动执行此规则"
            helpOff: "命中后不会后台自动整理"
            onFlipped: on => editorController.allowsBackgroundExecution = on
        }
        // Only where it applies: a rule with a high-risk action may run it unattended only with this on.
        RulePolicyToggle {
            objectName: "riskyToggle"
            height: 30
            visible: editorController.hasHighRiskAction
            isOn: editorController.allowsRiskyActions
            title: "允许高风险动作"
            symbol: "shield.lefthalf.filled"
            onInk: Colors.zavikWarning
            helpOn: "高风险动作：此规则允许在后台自动执行"
            helpOff: "高风险动作：后台默认不会自动执行"
            onFlipped: on => editorController.allowsRiskyActions = on
        }
        RulePolicyToggle {
            objectName: "projectToggle"
            height: 30
            isOn: root.card ? root.card.projectProtected : true
            title: "项目保护"
            symbol: "shield"
            offInk: Colors.zavikWarning
            helpOn: "项目目录内文件只进入 Dry Run，不执行移动、重命名或删除"
            helpOff: "允许此规则作用于项目目录内文件"
            onFlipped: on => root.card.projectProtected = on
        }
        Row {
            height: 30
            spacing: 8
            ZText {
                anchors.verticalCenter: parent.verticalCenter
                text: root.phrase("同一文件命中后")
                font.pixelSize: Type.caption
                color: Colors.zavikSubtleText
            }
            ConflictStrategyMenu {
                objectName: "footerStrategy"
                anchors.verticalCenter: parent.verticalCenter
                kind: "rule"
                selection: root.card ? root.card.conflictStrategy : ""
                onChosen: value => root.card.conflictStrategy = value
            }
        }
    }
}
