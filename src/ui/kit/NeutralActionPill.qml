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
        // The plain button style's only feedback: dimmed while pressed, more while disabled; the colours stay.
        opacity: !root.enabled ? 0.45 : (root.pressed ? 0.7 : 1)
    }
    background: Item {
        FocusRing {
            cornerRadius: 7
            visible: root.visualFocus
        }
    }
}
