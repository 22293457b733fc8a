import QtQuick
import QtQuick.Layouts
import Zavik.Ui

// The hairline between two setting rows, starting 38 in from the leading edge.
Item {
    implicitHeight: 1
    Layout.fillWidth: true
    Rectangle {
        anchors.fill: parent
        anchors.leftMargin: 38
        color: Colors.fade(Colors.zavikPanelStroke, 0.62)
    }
}
