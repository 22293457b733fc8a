import QtQuick
import QtQuick.Layouts
import Zavik.Ui

// One condition group of a rule: a header (grip, "条件组 · N", match mode, group menu, delete), its
// conditions joined by their own branch, and an add button. The group's own list is edited through
// GroupConditionModel by condition id; moving, duplicating and deleting the whole group are the host's.
Rectangle {
    id: root

    property RuleCardController card
    property string groupId
    property string dragIdentifier
    property bool canMoveUp: false
    property bool canMoveDown: false
    property Component sourceApplicationStrip: null
    readonly property GroupConditionModel conditionModel: group

    signal moveUp()
    signal moveDown()
    signal duplicate()
    signal deleteRequested()

    function phrase(source) {
        return Localizer.phrase(source, Store.appLanguage)
    }

    implicitHeight: column.implicitHeight + 24
    radius: 12
    color: Colors.fade(Colors.zavikControlFill, 0.08)
    border.width: 0.8
    border.color: Colors.fade(Colors.zavikHairline, 0.82)

    GroupConditionModel {
        id: group
        card: root.card
        groupId: root.groupId
    }

    Column {
        id: column
        x: 12
        y: 12
        width: root.width - 24
        spacing: 10

        RowLayout {
            width: parent.width
            spacing: 8
            RuleBuilderDragHandle {
                objectName: "groupHandle"
                visible: root.dragIdentifier.length > 0
                source: root
                previewTitle: group.relation
                previewName: title.text
            }
            ZText {
                id: title
                objectName: "groupTitle"
                text: Localizer.format("条件组 · %d", Store.appLanguage, [group.count])
                color: Colors.zavikSecondaryText
            }
            Item { Layout.fillWidth: true }
            RuleBuilderChoiceMenu {
                objectName: "groupModeMenu"
                Layout.minimumWidth: implicitWidth
                title: root.phrase(group.relation)
                minWidth: 72
                choices: [
                    { value: "all", title: root.phrase("全部满足") },
                    { value: "any", title: root.phrase("任一满足") }
                ]
                onChosen: value => group.matchAll = value === "all"
            }
            RuleBuilderRowMenu {
                objectName: "groupMenu"
                canMoveUp: root.canMoveUp
                canMoveDown: root.canMoveDown
                duplicateTitle: "复制条件组"
                onMoveUp: root.moveUp()
                onMoveDown: root.moveDown()
                onDuplicate: root.duplicate()
            }
            RuleBuilderIconButton {
                objectName: "groupDelete"
                symbol: "trash"
                help: root.phrase("移除此条件组")
                onClicked: root.deleteRequested()
                LayoutShiftGuard { anchors.fill: parent }
            }
        }

        RuleBuilderBranchGroup {
            objectName: "groupBranch"
            width: parent.width
            visible: group.count > 0
            title: group.branchTitle
            branchNamespace: group.branchNamespace
            Repeater {
                model: group.conditions
                delegate: RuleBuilderConditionRow {
                    required property var model
                    readonly property string identifier: model.identifier
                    readonly property var wiring: group.rows[identifier] || ({})
                    objectName: "groupCondition"
                    width: parent ? parent.width : 0
                    BranchTarget.branchNamespace: group.branchNamespace
                    BranchTarget.targetId: identifier
                    ruleId: root.card ? root.card.ruleId : ""
                    kind: model.kind
                    value: model.value
                    isNegated: model.isNegated
                    relation: wiring.relation || ""
                    dragIdentifier: identifier
                    acceptedDragPrefix: group.dragPrefix
                    canMoveUp: !!wiring.canMoveUp
                    canMoveDown: !!wiring.canMoveDown
                    offersDelete: !!wiring.deletable
                    sourceApplicationStrip: root.sourceApplicationStrip
                    onKindChosen: chosen => group.setKind(identifier, chosen)
                    onNegationChosen: negated => group.setNegated(identifier, negated)
                    onValueEdited: edited => group.setValue(identifier, edited)
                    onMoveUp: group.moveCondition(identifier, 0)
                    onMoveDown: group.moveCondition(identifier, 1)
                    onDuplicate: group.duplicateCondition(identifier)
                    onMoveBefore: dragged => group.dropCondition(dragged, identifier)
                    onDeleteRequested: group.removeCondition(identifier)
                }
            }
        }

        RuleBuilderAddButton {
            objectName: "groupAdd"
            title: root.phrase("添加条件")
            systemImage: "plus"
            onClicked: group.addCondition()
        }
    }
}
