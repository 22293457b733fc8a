import QtQuick
import QtQuick.Templates as T
import Zavik.Ui

// A segment of a status filter: its label presses down to 0.96 and springs back. It takes no keyboard
// focus of its own; the control around it is the tab stop.
T.AbstractButton {
    id: root

    focusPolicy: Qt.NoFocus
    Accessible.name: text

    contentItem: Item {
        scale: root.pressed ? 0.96 : 1
        Behavior on scale {
            NumberAnimation { duration: Springs.duration("statusTabPress"); easing: Springs.easing("statusTabPress") }
        }
    }
}
