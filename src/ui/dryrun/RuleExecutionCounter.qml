import QtQuick
import Zavik.Ui

// One number of a run with what it counts.
Row {
    id: counter

    property string value
    property string label

    spacing: 4
    ZText {
        anchors.verticalCenter: parent.verticalCenter
        text: counter.value
        font.pixelSize: Type.caption
        font.weight: Type.semibold
    }
    ZText {
        anchors.verticalCenter: parent.verticalCenter
        text: counter.label
        font.pixelSize: Type.caption2
        color: Colors.zavikSubtleText
    }
}
