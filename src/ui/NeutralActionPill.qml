import QtQuick
import QtQuick.Templates as T
import Zavik.Ui

// A button that looks exactly like a plain status pill; its whole rounded shape is clickable.
T.AbstractButton {
    id: root

    implicitWidth: pill.implicitWidth
    implicitHeight: pill.implicitHeight
    padding: 0
    focusPolicy: Qt.StrongFocus
    Accessible.name: text

    contentItem: PillLabel {
        id: pill
        text: root.text
        opacity: root.pressed ? 0.7 : 1
    }
    background: Item {
        FocusRing {
            cornerRadius: 7
            visible: root.visualFocus
        }
    }
}
