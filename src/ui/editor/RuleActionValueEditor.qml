import QtQuick
import QtQuick.Layouts
import Zavik.Ui

// The value field of an action, with a folder chooser beside it for the actions that write into a folder.
// The chooser takes the focus first, so a value being typed is committed before the dialog opens; it
// opens where an absolute value points and writes the chosen folder as a clean absolute path. A cancelled
// dialog changes nothing. A kind that takes no value shows what it does instead of a field, and leaves a
// value stored from another kind as it is.
RowLayout {
    id: root

    property string kind
    property string value

    signal valueEdited(string value)

    function phrase(source) {
        return Localizer.phrase(source, Store.appLanguage)
    }
    function chooseFolder() {
        folderButton.forceActiveFocus(Qt.OtherFocusReason)
        SystemDialogs.chooseFolder({
            title: root.phrase("选择此规则的目标文件夹。"),
            acceptLabel: root.phrase("选择"),
            startFolder: RuleValueInputs.folderChooserStart(root.value)
        }, path => root.valueEdited(RuleValueInputs.chosenFolderValue(path)))
    }

    spacing: 8

    RuleEditingTextField {
        objectName: "actionValueField"
        visible: RuleValueInputs.actionTakesValue(root.kind)
        Layout.fillWidth: true
        Layout.preferredHeight: 28
        bordered: true
        value: root.value
        placeholder: root.phrase(RuleValueInputs.actionPlaceholder(root.kind))
        onEdited: text => root.valueEdited(text)
    }
    RuleValueNote {
        objectName: "actionValueNote"
        visible: !RuleValueInputs.actionTakesValue(root.kind)
        Layout.fillWidth: true
        text: root.phrase(RuleValueInputs.actionPlaceholder(root.kind))
    }
    RuleBuilderIconButton {
        id: folderButton
        objectName: "folderButton"
        visible: RuleValueInputs.isFolderAction(root.kind)
        Layout.preferredWidth: 32
        Layout.preferredHeight: 28
        symbol: "folder"
        symbolSize: 14
        ink: Colors.zavikSecondaryText
        help: root.phrase("选择目标文件夹")
        onClicked: root.chooseFolder()
    }
}
