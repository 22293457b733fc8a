import QtQuick
import Zavik.Ui

// The value editor of one condition, chosen by its kind: chips for a list of values, a plain field for a
// number, a note for the kind that takes none. It never writes a value it only shows.
Item {
    id: root

    property string kind
    property string value

    signal valueEdited(string value)

    readonly property string editor: RuleValueInputs.conditionEditor(kind)
    readonly property string placeholder: Localizer.phrase(RuleValueInputs.conditionPlaceholder(kind), Store.appLanguage)

    implicitWidth: 240
    implicitHeight: loader.item ? loader.item.implicitHeight : 28

    Loader {
        id: loader
        width: parent.width
        sourceComponent: root.editor === "tokens" ? tokensEditor : root.editor === "plain" ? plainEditor : note
    }

    Component {
        id: tokensEditor
        RuleMultiValueTokenInput {
            objectName: "tokenInput"
            kind: root.kind
            value: root.value
            placeholder: root.placeholder
            onValueEdited: value => root.valueEdited(value)
        }
    }
    Component {
        id: plainEditor
        RuleEditingTextField {
            objectName: "plainInput"
            implicitHeight: 28
            bordered: true
            value: RuleValueInputs.shownConditionValue(root.kind, root.value, Store.appLanguage)
            placeholder: root.placeholder
            // Whatever is typed stays as typed, but for a decimal comma, stored as the engine's point; what
            // is no usable number, the row says why.
            onEdited: text => root.valueEdited(RuleValueInputs.storedConditionValue(root.kind, text, Store.appLanguage))
        }
    }
    Component {
        id: note
        RuleValueNote {
            objectName: "valueNote"
            text: root.placeholder
        }
    }
}
