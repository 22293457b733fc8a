import QtQuick
import Zavik.Ui

// The dimming layer between a page and a modal panel. It takes every click and wheel turn, so
// nothing beneath reacts; a click dismisses only when the host allows it.
MouseArea {
    id: root

    property bool dismissible: false
    signal dismiss()

    anchors.fill: parent
    acceptedButtons: Qt.AllButtons
    hoverEnabled: true
    preventStealing: true
    Accessible.ignored: true

    onClicked: if (root.dismissible) root.dismiss()
    onWheel: (wheel) => { wheel.accepted = true }

    Rectangle {
        anchors.fill: parent
        color: Colors.dark ? Colors.materialUltraThin : Colors.materialThin
    }
    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, Colors.dark ? 0.46 : 0.12)
    }
}
