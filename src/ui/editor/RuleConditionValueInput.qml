import QtQuick
import Zavik.Ui

// The value editor of one condition, chosen by its kind: chips for a list of values, a plain field for a
// number, a note for the kind that takes none. It never writes a value it only shows.
Item {
    id: root

    property string kind
    property string value
    // Why the number field last refused what was typed, until the next accepted edit or the end of editing.
    property string refusal

    signal valueEdited(string value)

    onKindChanged: refusal = ""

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
            value: root.value
            placeholder: root.placeholder
            // Only what can become a size or a number of days is taken (see keptNumberInput); what is not,
            // the row says why.
            filter: (before, typed) => RuleValueInputs.keptNumberInput(before, typed)
            onEdited: text => {
                root.refusal = ""
                root.valueEdited(text)
            }
            onRefused: typed => root.refusal = RuleValueInputs.numberRefusal(typed, Store.appLanguage)
            onActiveFocusChanged: if (!activeFocus) root.refusal = ""
        }
    }
    Component {
        id: note
        Item {
            objectName: "valueNote"
            implicitHeight: 28
            implicitWidth: noteRow.implicitWidth
            Row {
                id: noteRow
                anchors.verticalCenter: parent.verticalCenter
                spacing: 7
                SymbolImage {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 12
                    height: 12
                    name: "checkmark.circle"
                    color: Colors.zavikAccent
                }
                ZText {
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, root.width - 19)
                    text: root.placeholder
                    font.pixelSize: Type.caption
                    color: Colors.zavikSubtleText
                    wrapMode: Text.Wrap
                }
            }
        }
    }
}
