import QtQuick
import QtQuick.Templates as T
import Zavik.Ui

// A borderless text button in the accent colour, for an action that sits inside a message line.
T.AbstractButton {
    id: root

    property color ink: Colors.zavikAccent

    implicitWidth: label.implicitWidth + 8
    implicitHeight: Math.max(24, label.implicitHeight)
    focusPolicy: Qt.TabFocus
    Accessible.name: text
    Keys.onSpacePressed: clicked()
    Keys.onReturnPressed: clicked()
    opacity: pressed ? 0.7 : 1

    contentItem: ZText {
        id: label
        text: root.text
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.pixelSize: Type.caption
        font.weight: Type.semibold
        color: root.ink
        maximumLineCount: 1
    }
    background: FocusRing {
        cornerRadius: 6
        visible: root.visualFocus
    }
}
