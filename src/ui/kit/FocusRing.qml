import QtQuick
import Zavik.Ui

// The keyboard-focus outline of a control, drawn around its rounded shape.
Rectangle {
    property real cornerRadius: 8
    anchors.fill: parent
    anchors.margins: -3
    radius: cornerRadius + 3
    color: "transparent"
    border.width: 2
    border.color: Colors.zavikAccent
    visible: false
}
