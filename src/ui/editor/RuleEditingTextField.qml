import QtQuick
import QtQuick.Templates as T
import Zavik.Ui

// The rule editor's one-line field. Every keystroke is reported through `edited`; Return and the end of
// editing through `edited` then `committed` (both may arrive for one Return, so a commit must be safe
// to repeat). The stored `value` is shown only while the field is not being typed in, so a write coming
// back from the store never replaces what the user is typing. A press activates the window first, so the
// first click into an inactive window already lands in the field.
T.TextField {
    id: field

    property string value
    property string placeholder
    property bool bordered: false

    signal edited(string text)
    signal committed()

    implicitWidth: 160
    implicitHeight: 24
    leftPadding: bordered ? 7 : 0
    rightPadding: bordered ? 7 : 0
    verticalAlignment: TextInput.AlignVCenter
    font.pixelSize: Type.body
    color: Colors.primaryText
    selectionColor: Colors.fade(Colors.zavikAccent, 0.35)
    selectedTextColor: Colors.primaryText
    placeholderTextColor: Colors.zavikSubtleText
    clip: true
    Accessible.name: placeholder

    Binding on text {
        when: !field.activeFocus
        value: field.value
        restoreMode: Binding.RestoreNone
    }

    onTextEdited: field.edited(text)
    onAccepted: {
        field.edited(text)
        field.committed()
    }
    onEditingFinished: {
        field.edited(text)
        field.committed()
    }
    onPressed: {
        if (field.Window.window)
            field.Window.window.requestActivate()
        field.forceActiveFocus(Qt.MouseFocusReason)
    }

    ZText {
        x: field.leftPadding
        width: field.width - field.leftPadding - field.rightPadding
        anchors.verticalCenter: parent.verticalCenter
        visible: field.text.length === 0 && !field.preeditText
        text: field.placeholder
        font: field.font
        color: field.placeholderTextColor
        elide: Text.ElideRight
    }

    background: Rectangle {
        visible: field.bordered
        radius: 6
        color: Colors.fade(Colors.zavikControlFill, 0.72)
        border.width: 1
        border.color: Colors.fade(Colors.zavikHairline, 0.72)
        FocusRing {
            cornerRadius: 6
            visible: field.bordered && field.activeFocus
        }
    }
}
