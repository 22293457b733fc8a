import QtQuick
import QtQml
import QtQuick.Controls
import QtQuick.Templates as T
import Zavik.Ui

// A compact menu field: the current choice and a chevron; its menu lists the choices, the selected one
// marked with a check mark. Choosing writes nothing itself: `chosen` hands the value to the caller.
T.AbstractButton {
    id: root

    // {value, text, isSelected} per choice, in order.
    property var choices: []
    readonly property string currentText: {
        for (const each of choices)
            if (each.isSelected) return each.text
        return ""
    }
    signal chosen(int value)

    implicitWidth: row.implicitWidth + 24
    implicitHeight: 30
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.ComboBox
    Accessible.name: currentText
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    Keys.onSpacePressed: clicked()
    onClicked: menu.popup(root, 0, root.height + 4)
    opacity: pressed ? 0.7 : 1

    contentItem: Item {
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 8
            ZText {
                anchors.verticalCenter: parent.verticalCenter
                text: root.currentText
                font.pixelSize: Type.caption
                font.weight: Type.semibold
                color: Colors.zavikSecondaryText
                maximumLineCount: 1
            }
            SymbolImage {
                anchors.verticalCenter: parent.verticalCenter
                width: 10
                height: 10
                name: "chevron.up.chevron.down"
                color: Colors.zavikSubtleText
            }
        }
    }
    background: Rectangle {
        radius: 8
        color: Colors.fade(Colors.zavikControlFill, 0.44)
        FocusRing {
            cornerRadius: 8
            visible: root.visualFocus
        }
    }

    PullDownMenu {
        id: menu
        objectName: "menu"
        Instantiator {
            model: root.choices
            // One of several: the chosen entry is marked with a check mark before its text, as a menu marks
            // it, not with a tick box.
            delegate: MenuItem {
                id: entry
                required property var modelData
                objectName: "choice" + modelData.value
                text: modelData.text
                implicitWidth: Math.max(120, entryRow.implicitWidth + 24)
                Accessible.checkable: true
                Accessible.checked: modelData.isSelected
                contentItem: Row {
                    id: entryRow
                    leftPadding: 4
                    spacing: 8
                    // A gutter the width of the mark on every entry, so the texts stay aligned.
                    Item {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 12
                        height: 12
                        SymbolImage {
                            objectName: "checkmark"
                            anchors.fill: parent
                            visible: entry.modelData.isSelected
                            name: "checkmark"
                            color: entry.highlighted ? Colors.zavikSelectedText : Colors.zavikAccent
                        }
                    }
                    ZText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: entry.modelData.text
                        color: entry.highlighted ? Colors.zavikSelectedText : Colors.primaryText
                    }
                }
                // Closed before the choice is handed on: a caller that answers with new choices replaces
                // this item, and the menu would no longer hear that it was triggered and stay open.
                onTriggered: {
                    const value = modelData.value
                    menu.close()
                    root.chosen(value)
                }
            }
            onObjectAdded: (index, object) => menu.insertItem(index, object)
            onObjectRemoved: (index, object) => menu.removeItem(object)
        }
    }
}
