import QtQuick
import QtQuick.Templates as T
import Zavik.Ui

// The settings switch: a track and a knob; `tint` colours the track while on. It shows `isOn` and
// reports a flip with `flipped`; the caller writes the value, so the switch never drifts from it.
T.Switch {
    id: control

    property color tint: Colors.zavikAccent
    property bool isOn: false
    signal flipped(bool on)

    checked: isOn
    onToggled: {
        const wanted = checked
        checked = Qt.binding(() => control.isOn)
        control.flipped(wanted)
    }

    implicitWidth: 38
    implicitHeight: 22
    padding: 0
    focusPolicy: Qt.StrongFocus
    Keys.onReturnPressed: { toggle(); toggled() }
    Keys.onEnterPressed: { toggle(); toggled() }
    opacity: enabled ? 1 : 0.45

    indicator: Rectangle {
        width: control.width
        height: control.height
        radius: height / 2
        color: control.checked ? control.tint : Colors.zavikControlFill
        border.width: control.checked ? 0 : 1
        border.color: Colors.zavikHairline
        Behavior on color { ColorAnimation { duration: Springs.duration("toggle"); easing: Springs.easing("toggle") } }

        Rectangle {
            width: parent.height - 4
            height: width
            radius: width / 2
            y: 2
            x: control.checked ? parent.width - width - 2 : 2
            color: "white"
            border.width: 0.5
            border.color: Qt.rgba(0, 0, 0, 0.12)
            Behavior on x { NumberAnimation { duration: Springs.duration("toggle"); easing: Springs.easing("toggle") } }
        }
        FocusRing {
            cornerRadius: height / 2
            visible: control.visualFocus
        }
    }
    contentItem: Item {}
}
