import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Zavik.Ui

// A pull-down choice of the builder: the select label with the current title, and a menu of choices.
// `choices` are { value, title }; the one whose value is `current` carries a check mark. Choosing one
// closes the menu, then reports it through `chosen`. The items stay the same objects while the choice
// changes, so the menu that reported it is not rebuilt under the pointer.
T.AbstractButton {
    id: root

    property string title
    property real minWidth: 0
    property var choices: []
    property string current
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

    PullDownMenu {
        id: choiceMenu
        Instantiator {
            model: root.choices
            delegate: RuleBuilderMenuItem {
                required property var modelData
                objectName: "choice:" + modelData.value
                title: modelData.title
                symbol: modelData.value === root.current ? "checkmark" : ""
                onTriggered: {
                    choiceMenu.close()
                    root.chosen(modelData.value)
                }
            }
            onObjectAdded: (index, object) => choiceMenu.insertItem(index, object)
            onObjectRemoved: (index, object) => choiceMenu.removeItem(object)
        }
    }
}
