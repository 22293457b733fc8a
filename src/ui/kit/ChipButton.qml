import QtQuick
import QtQuick.Templates as T
import Zavik.Ui

// A small rounded button of the sidebar tab: a dock side (selected when it is the current side) or the
// switch to the other side.
T.AbstractButton {
    id: root

    property bool selected: false
    property bool bold: selected

    implicitWidth: label.implicitWidth + 2 * horizontalPadding
    implicitHeight: 28
    horizontalPadding: 10
    focusPolicy: Qt.StrongFocus
    Accessible.name: text
    Accessible.checkable: true
    Accessible.checked: selected
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    opacity: !enabled ? 0.45 : (pressed ? 0.7 : 1)

    contentItem: ZText {
        id: label
        text: root.text
        font.pixelSize: Type.caption
        font.weight: root.bold ? Type.semibold : Type.medium
        color: root.selected ? Colors.zavikAccentText : Colors.zavikSecondaryText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        radius: 7
        color: root.selected ? Colors.fade(Colors.zavikAccent, 0.16) : Colors.fade(Colors.zavikControlFill, 0.44)
        FocusRing {
            cornerRadius: 7
            visible: root.visualFocus
        }
    }
}
