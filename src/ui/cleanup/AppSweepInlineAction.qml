import QtQuick
import QtQuick.Templates as T
import Zavik.Ui

// A small tinted text button inside a line of the application-sweep panel.
T.AbstractButton {
    id: root

    leftPadding: 8
    rightPadding: 8
    implicitWidth: Math.ceil(label.implicitWidth) + leftPadding + rightPadding
    implicitHeight: 24
    focusPolicy: Qt.TabFocus
    Accessible.name: text
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    contentItem: ZText {
        id: label
        text: root.text
        font.pixelSize: Type.caption
        font.weight: Type.semibold
        color: Colors.zavikAccent
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        maximumLineCount: 1
    }
    background: Rectangle {
        radius: 6
        color: Colors.fade(Colors.zavikAccent, root.pressed ? 0.2 : 0.12)
        FocusRing {
            cornerRadius: 6
            visible: root.visualFocus
        }
    }
}
