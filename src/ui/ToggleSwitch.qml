import QtQuick
import QtQuick.Templates as T
import Zavik.Ui

// An on/off switch without a visible label (its accessible name says what it switches). Space toggles
// it when it has keyboard focus.
T.Switch {
    id: control

    implicitWidth: 38
    implicitHeight: 22
    focusPolicy: Qt.TabFocus

    indicator: Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: control.checked ? Colors.zavikAccent : Colors.fade(Colors.zavikControlFill, 1)
        border.width: 1
        border.color: control.checked ? Colors.zavikAccent : Colors.zavikHairline
        Behavior on color {
            ColorAnimation { duration: Springs.duration("toggle"); easing: Springs.easing("toggle") }
        }
        Rectangle {
            width: parent.height - 4
            height: width
            radius: width / 2
            y: 2
            x: control.checked ? parent.width - width - 2 : 2
            color: "white"
            border.width: 0.5
            border.color: Qt.rgba(0, 0, 0, 0.15)
            Behavior on x {
                NumberAnimation { duration: Springs.duration("toggle"); easing: Springs.easing("toggle") }
            }
        }
        FocusRing {
            cornerRadius: parent.radius
            visible: control.visualFocus
        }
    }
}
