import QtQuick
import QtQuick.Templates as T
import Zavik.Ui

// A compact amount field. The stored `value` shows while the field is not being typed in; each keystroke
// hands the text over through `typed` (the receiver takes only what it accepts), and when editing ends
// (Return, or focus leaving) `committed` hands it over once more and the field shows the stored amount
// again: the one the store took, or the one it kept.
T.TextField {
    id: field

    property string value
    property real fieldWidth: 44
    signal typed(string text)
    signal committed(string text)

    implicitWidth: fieldWidth
    implicitHeight: 28
    leftPadding: 8
    rightPadding: 8
    horizontalAlignment: TextInput.AlignRight
    verticalAlignment: TextInput.AlignVCenter
    font.pixelSize: Type.caption
    font.weight: Type.semibold
    color: Colors.zavikSecondaryText
    selectionColor: Colors.fade(Colors.zavikAccent, 0.35)
    selectedTextColor: Colors.primaryText
    selectByMouse: true
    clip: true
    opacity: enabled ? 1 : 0.45

    Binding on text {
        when: !field.activeFocus
        value: field.value
        restoreMode: Binding.RestoreNone
    }
    onTextEdited: field.typed(text)
    onEditingFinished: {
        field.committed(text)
        field.text = field.value
    }

    background: Rectangle {
        radius: 8
        color: Colors.fade(Colors.zavikControlFill, 0.44)
        border.width: 0.6
        border.color: Colors.fade(Colors.zavikHairline, 0.7)
        FocusRing {
            cornerRadius: 8
            visible: field.activeFocus
        }
    }
}
