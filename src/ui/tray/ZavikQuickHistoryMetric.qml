import QtQuick
import QtQuick.Layouts
import Zavik.Ui

// One counter of the quick history: the number over its label, sharing the row equally with the others.
ColumnLayout {
    id: metric

    property string value: ""
    property string label: ""

    Layout.fillWidth: true
    Layout.preferredWidth: 1
    spacing: 2

    ZText {
        objectName: "metricValue"
        Layout.fillWidth: true
        text: metric.value
        font.pixelSize: Type.caption
        font.weight: Type.semibold
        color: Colors.zavikSecondaryText
        elide: Text.ElideRight
        maximumLineCount: 1
    }
    ZText {
        objectName: "metricLabel"
        Layout.fillWidth: true
        text: metric.label
        font.pixelSize: 10
        font.weight: Type.medium
        color: Colors.zavikSubtleText
        elide: Text.ElideRight
        maximumLineCount: 1
    }
}
