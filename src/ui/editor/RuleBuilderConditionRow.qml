import QtQuick
import QtQuick.Layouts
import Zavik.Ui

// One condition of a rule: kind menu, relation menu, value input, row menu, delete, drag handle, and under
// them why the value cannot be used as written; the whole card takes drops of conditions of the same list.
// It writes nothing itself: every choice goes to its host through a signal, and the host writes the rule
// by id.
RuleBuilderRowCard {
    id: row

    // The rule the row belongs to: drops are taken only from rows of the same rule.
    property string ruleId
    property string kind
    property string value
    property bool isNegated: false
    // Title of the drag preview; "" for the primary condition, which drags as "WHEN".
    property string relation
    // "" when the row cannot be dragged.
    property string dragIdentifier
    // "" when the row takes no drop.
    property string acceptedDragPrefix
    property bool canMoveUp: false
    property bool canMoveDown: false
    property bool offersMoveUp: true
    property bool offersMoveDown: true
    property bool offersDuplicate: true
    property bool offersMoveBefore: true
    property bool offersDelete: true
    // Shown under the line, 30 in, while the kind is the source application: the source-application
    // suggestions, given by the host. A root property `conditionRow` of the strip is set to this row:
    // the strip reads `conditionRow.value` and writes with `conditionRow.valueEdited(text)`.
    property Component sourceApplicationStrip: null

    signal kindChosen(string kind)
    signal negationChosen(bool isNegated)
    signal valueEdited(string value)
    signal moveUp()
    signal moveDown()
    signal duplicate()
    signal moveBefore(string identifier)
    signal deleteRequested()

    function phrase(source) {
        return Localizer.phrase(source, Store.appLanguage)
    }

    takes: (texts, sourceRuleId) => DropRules.conditionRowTakes(texts, sourceRuleId, row.ruleId, row.dragIdentifier,
                                                                row.offersMoveBefore, row.acceptedDragPrefix)
    onDropped: identifier => row.moveBefore(identifier)

    RowLayout {
        width: row.contentColumn.width
        spacing: 8

        RuleBuilderDragHandle {
            objectName: "dragHandle"
            visible: row.dragIdentifier.length > 0
            source: row
            previewTitle: row.relation.length > 0 ? row.relation : "WHEN"
            previewName: row.phrase(row.kind)
            help: row.phrase("拖拽调整条件顺序")
        }
        RuleBuilderChoiceMenu {
            objectName: "kindMenu"
            Layout.minimumWidth: implicitWidth
            title: row.phrase(row.kind)
            minWidth: 145
            choices: RuleValueInputs.conditionKinds().map(kind => ({ value: kind, title: row.phrase(kind) }))
            current: row.kind
            onChosen: value => row.kindChosen(value)
        }
        RuleBuilderChoiceMenu {
            objectName: "relationMenu"
            Layout.minimumWidth: implicitWidth
            title: row.phrase(RuleValueInputs.relationWord(row.kind, row.isNegated))
            minWidth: 116
            choices: [
                { value: "plain", title: row.phrase(RuleValueInputs.relationWord(row.kind, false)) },
                { value: "negated", title: row.phrase(RuleValueInputs.relationWord(row.kind, true)) }
            ]
            onChosen: value => row.negationChosen(value === "negated")
        }
        RuleConditionValueInput {
            id: valueInput
            objectName: "valueInput"
            Layout.fillWidth: true
            Layout.minimumWidth: 120
            kind: row.kind
            value: row.value
            onValueEdited: value => row.valueEdited(value)
        }
        RuleBuilderRowMenu {
            objectName: "rowMenu"
            offersMoveUp: row.offersMoveUp
            offersMoveDown: row.offersMoveDown
            offersDuplicate: row.offersDuplicate
            canMoveUp: row.canMoveUp
            canMoveDown: row.canMoveDown
            duplicateTitle: "复制条件"
            onMoveUp: row.moveUp()
            onMoveDown: row.moveDown()
            onDuplicate: row.duplicate()
        }
        RuleBuilderIconButton {
            objectName: "deleteButton"
            visible: row.offersDelete
            symbol: "trash"
            help: row.phrase("移除条件")
            onClicked: row.deleteRequested()
            LayoutShiftGuard { anchors.fill: parent }
        }
    }

    RuleValueProblemNote {
        objectName: "valueProblem"
        x: valueInput.x
        width: row.contentColumn.width - x
        reason: RuleValueInputs.conditionProblem(row.kind, row.value, Store.appLanguage)
    }

    Loader {
        objectName: "sourceApplicationSlot"
        x: 30
        width: row.contentColumn.width - 30
        active: RuleValueInputs.offersSourceApplications(row.kind) && row.sourceApplicationStrip !== null
        visible: active
        sourceComponent: row.sourceApplicationStrip
        onLoaded: if ("conditionRow" in item) item.conditionRow = row
    }
}
