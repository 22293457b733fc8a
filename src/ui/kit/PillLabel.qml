import QtQuick
import Zavik.Ui

// The shared look of the two pills: caption text, 12 of padding each side, 28 high, radius 7.
Rectangle {
    id: root

    property string text
    property color ink: Colors.zavikSecondaryText
    property color fill: Colors.fade(Colors.zavikControlFill, 0.44)
    readonly property alias label: label

    implicitWidth: label.implicitWidth + 24
    implicitHeight: 28
    radius: 7
    color: root.fill

    ZText {
        id: label
        anchors.centerIn: parent
        text: root.text
        font.pixelSize: Type.caption
        font.weight: Type.semibold
        color: root.ink
    }
}
