import QtQuick
import QtQml
import QtQuick.Controls
import QtQuick.Templates as T
import Zavik.Ui

// A compact menu field: the current choice and a chevron; its menu lists the choices with a check mark
// at the selected one. Choosing writes nothing itself: `chosen` hands the value to the caller.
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

    Menu {
        id: menu
        objectName: "menu"
        Instantiator {
            model: root.choices
            delegate: MenuItem {
                required property var modelData
                objectName: "choice" + modelData.value
                text: modelData.text
                checkable: true
                checked: modelData.isSelected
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
