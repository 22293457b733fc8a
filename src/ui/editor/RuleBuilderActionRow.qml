import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavik.Ui

// One step of a rule's action pipeline: kind menu, value editor, the shield of a high-risk kind, row menu,
// delete, drag handle, and under them why the value cannot be used as written. It takes drops of the same
// rule's actions only, whatever its host. Choices go to the host through signals; the host writes the rule
// by id.
RuleBuilderRowCard {
    id: row

    property string ruleId
    property string kind
    property string value
    // Title of the drag preview; "" for the primary action, which drags as "IF TRUE".
    property string relation
    property string dragIdentifier
    property bool canMoveUp: false
    property bool canMoveDown: false
    property bool offersMoveUp: true
    property bool offersMoveDown: true
    property bool offersDuplicate: true
    property bool offersMoveBefore: true
    property bool offersDelete: true
    // The shield's tooltip, a source phrase: it says whether this rule lets such actions run unattended.
    property string riskHelp: "高风险动作：后台默认不会自动执行"

    signal kindChosen(string kind)
    signal valueEdited(string value)
    signal moveUp()
    signal moveDown()
    signal duplicate()
    signal moveBefore(string identifier)
    signal deleteRequested()

    function phrase(source) {
        return Localizer.phrase(source, Store.appLanguage)
    }

    takes: (texts, sourceRuleId) => DropRules.actionRowTakes(texts, sourceRuleId, row.ruleId, row.dragIdentifier,
                                                             row.offersMoveBefore)
    onDropped: identifier => row.moveBefore(identifier)

    RowLayout {
        width: row.contentColumn.width
        spacing: 8

        RuleBuilderDragHandle {
            objectName: "dragHandle"
            visible: row.dragIdentifier.length > 0
            source: row
            previewTitle: row.relation.length > 0 ? row.relation : "IF TRUE"
            previewName: row.phrase(row.kind)
            help: row.phrase("拖拽调整动作顺序")
        }
        RuleBuilderChoiceMenu {
            objectName: "kindMenu"
            Layout.minimumWidth: implicitWidth
            title: row.phrase(row.kind)
            minWidth: 185
            choices: RuleValueInputs.actionKinds().map(kind => ({ value: kind, title: row.phrase(kind) }))
            current: row.kind
            onChosen: value => row.kindChosen(value)
        }
        RuleActionValueEditor {
            id: valueEditor
            objectName: "valueEditor"
            Layout.fillWidth: true
            Layout.minimumWidth: 120
            kind: row.kind
            value: row.value
            onValueEdited: value => row.valueEdited(value)
        }
        Item {
            id: badge
            objectName: "riskBadge"
            visible: RuleValueInputs.isHighRiskAction(row.kind)
            Layout.preferredWidth: 28
            Layout.preferredHeight: 34
            Accessible.name: row.phrase(row.riskHelp)
            ToolTip.visible: badgeHover.hovered
            ToolTip.delay: 600
            ToolTip.text: row.phrase(row.riskHelp)
            HoverHandler { id: badgeHover }
            SymbolImage {
                anchors.centerIn: parent
                width: 13
                height: 13
                name: "shield.lefthalf.filled"
                color: Colors.zavikWarning
            }
        }
        RuleBuilderRowMenu {
            objectName: "rowMenu"
            offersMoveUp: row.offersMoveUp
            offersMoveDown: row.offersMoveDown
            offersDuplicate: row.offersDuplicate
            canMoveUp: row.canMoveUp
            canMoveDown: row.canMoveDown
            duplicateTitle: "复制动作"
            onMoveUp: row.moveUp()
            onMoveDown: row.moveDown()
            onDuplicate: row.duplicate()
        }
        RuleBuilderIconButton {
            objectName: "deleteButton"
            visible: row.offersDelete
            symbol: "trash"
            ink: Colors.zavikDanger
            help: row.phrase("移除此动作")
            onClicked: row.deleteRequested()
            LayoutShiftGuard { anchors.fill: parent }
        }
    }

    RuleValueProblemNote {
        objectName: "valueProblem"
        x: valueEditor.x
        width: row.contentColumn.width - x
        reason: RuleValueInputs.actionProblem(row.kind, row.value, Store.appLanguage)
        mendTitle: RuleValueInputs.holdsUnusedActionValue(row.kind, row.value) ? row.phrase("清除此值") : ""
        onMend: row.valueEdited("")
    }
}
