import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Zavik.Ui

// A pull-down choice of the builder: the select label with the current title, and a menu of choices.
// `choices` are { value, title, checked }; choosing one only reports it through `chosen`.
T.AbstractButton {
    id: root

    property string title
    property real minWidth: 0
    property var choices: []
    readonly property Menu menu: choiceMenu

    signal chosen(string value)

    implicitWidth: face.implicitWidth
    implicitHeight: 34
    focusPolicy: Qt.TabFocus
    Accessible.role: Accessible.ButtonMenu
    Accessible.name: title
    Keys.onSpacePressed: clicked()
    Keys.onReturnPressed: clicked()
    onClicked: choiceMenu.popup(root, 0, root.height + 2)

    contentItem: RuleBuilderSelectLabel {
        id: face
        title: root.title
        minWidth: root.minWidth
        FocusRing {
            cornerRadius: 7
            visible: root.visualFocus
        }
    }
    background: null

    RuleBuilderMenu {
        id: choiceMenu
        Instantiator {
            model: root.choices
            delegate: RuleBuilderMenuItem {
                required property var modelData
                objectName: "choice:" + modelData.value
                title: modelData.title
                symbol: modelData.checked ? "checkmark" : ""
                onTriggered: root.chosen(modelData.value)
            }
            onObjectAdded: (index, object) => choiceMenu.insertItem(index, object)
            onObjectRemoved: (index, object) => choiceMenu.removeItem(object)
        }
    }
}
