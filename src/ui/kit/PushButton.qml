import QtQuick
import QtQuick.Templates as T
import Zavik.Ui

// A push button of panels and page toolbars: Space, Return and Enter press it when it has keyboard focus.
// The prominent one is the action the view offers first: an accent tint inside an accent outline.
T.AbstractButton {
    id: button

    property bool prominent: false

    implicitWidth: Math.max(84, label.implicitWidth + 28)
    implicitHeight: 30
    focusPolicy: Qt.StrongFocus
    Accessible.name: text
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    opacity: enabled ? 1 : 0.45

    contentItem: ZText {
        id: label
        text: button.text
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.weight: button.prominent ? Type.semibold : Type.medium
        color: button.prominent ? Colors.zavikAccentText : Colors.primaryText
    }
    background: Rectangle {
        radius: 8
        color: button.prominent ? Colors.fade(Colors.zavikAccent, 0.15) : Colors.zavikControlFill
        opacity: button.pressed ? 0.75 : 1
        border.width: 1
        border.color: button.prominent ? Colors.fade(Colors.zavikAccent, 0.62) : Colors.zavikHairline
        FocusRing {
            cornerRadius: 8
            visible: button.visualFocus
        }
    }
}
