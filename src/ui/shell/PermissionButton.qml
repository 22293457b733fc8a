import QtQuick
import QtQuick.Templates as T
import Zavik.Ui

// The onboarding's call to action: an inverted pill that shrinks a little while pressed; half
// transparent while disabled.
T.AbstractButton {
    id: root

    property bool isPrimary: true

    implicitWidth: label.implicitWidth + 28
    implicitHeight: 44
    focusPolicy: Qt.StrongFocus
    Accessible.name: text
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    opacity: enabled ? 1 : 0.5
    scale: pressed ? 0.96 : 1
    Behavior on scale { NumberAnimation { duration: 140; easing.type: Easing.OutQuad } }

    contentItem: ZText {
        id: label
        text: root.text
        font.pixelSize: 15
        font.weight: Type.semibold
        color: root.isPrimary ? Colors.zavikInvertedPillText : Colors.primaryText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        radius: 10
        color: root.isPrimary ? Colors.zavikInvertedPillFill : Colors.zavikControlFill
        opacity: root.pressed ? 0.86 : 1
        Behavior on opacity { NumberAnimation { duration: 140; easing.type: Easing.OutQuad } }
        FocusRing {
            cornerRadius: 10
            visible: root.visualFocus
        }
    }
}
