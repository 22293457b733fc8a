import QtQuick
import Zavik.Ui

// The dimming layer between a page and a modal panel. It takes every click and wheel turn, so
// nothing beneath reacts; a click dismisses only when the host allows it, and never one on the panel:
// a press on the panel's empty parts or on a label in it falls through to here.
MouseArea {
    id: root

    property bool dismissible: false
    // The panel laid over this backdrop.
    property Item panel: null
    signal dismiss()

    anchors.fill: parent
    acceptedButtons: Qt.AllButtons
    hoverEnabled: true
    preventStealing: true
    Accessible.ignored: true

    function isOnPanel(x, y) {
        return root.panel !== null && root.panel.visible && root.panel.contains(root.mapToItem(root.panel, x, y))
    }

    onClicked: (mouse) => { if (root.dismissible && !root.isOnPanel(mouse.x, mouse.y)) root.dismiss() }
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
