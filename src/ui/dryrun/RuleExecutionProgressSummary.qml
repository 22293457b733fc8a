import QtQuick
import QtQuick.Layouts
import Zavik.Ui

// The run's progress bar (never narrower than 8 points), its four counters and the whole per cent.
ColumnLayout {
    id: summary

    property real progressValue: 0
    property string percentText
    // [{value, label}]: processed, succeeded, failed, skipped.
    property var counters: []

    spacing: 8

    Item {
        Layout.fillWidth: true
        Layout.preferredHeight: 7
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: Colors.fade(Colors.zavikControlFill, 0.52)
        }
        Rectangle {
            objectName: "progressFill"
            height: parent.height
            width: Math.max(parent.width * summary.progressValue, 8)
            radius: height / 2
            color: Colors.fade(Colors.zavikAccent, 0.82)
        }
    }
    RowLayout {
        Layout.fillWidth: true
        Repeater {
            model: summary.counters
            RuleExecutionCounter {
                required property var modelData
                value: modelData.value
                label: modelData.label
            }
        }
        Item { Layout.fillWidth: true }
        ZText {
            objectName: "percent"
            text: summary.percentText
            font.pixelSize: Type.caption
            font.weight: Type.semibold
                color: Colors.zavikSecondaryText
        }
    }
}
