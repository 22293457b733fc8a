import QtQuick
import QtQuick.Layouts
import Zavik.Ui

// The pinned rules: a title, then one row per rule with its name and a switch that turns only that rule on
// or off. The panel stays open.
ColumnLayout {
    id: section

    property string title: ""
    // [{id, name, isEnabled}]
    property var rules: []
    signal switched(string ruleId, bool isEnabled)

    Layout.fillWidth: true
    spacing: 0

    ZText {
        objectName: "rulesTitle"
        Layout.leftMargin: 8
        Layout.rightMargin: 8
        Layout.bottomMargin: 2
        Layout.fillWidth: true
        text: section.title
        font.pixelSize: 11
        font.weight: Type.semibold
        color: Colors.zavikSubtleText
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 1
        Repeater {
            objectName: "ruleRows"
            model: section.rules
            RowLayout {
                id: ruleRow
                required property var modelData
                objectName: "ruleRow"
                Layout.fillWidth: true
                Layout.minimumHeight: 40
                Layout.leftMargin: 8
                Layout.rightMargin: 8
                spacing: 10

                ZText {
                    objectName: "ruleName"
                    Layout.fillWidth: true
                    // A long name is cut rather than widening the panel.
                    Layout.preferredWidth: 120
                    text: ruleRow.modelData.name
                    font.pixelSize: 13
                    font.weight: Type.medium
                    color: Colors.fade(Colors.primaryText, 0.92)
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                ToggleSwitch {
                    objectName: "ruleSwitch"
                    implicitWidth: 28
                    implicitHeight: 16
                    focusPolicy: Qt.NoFocus
                    tint: Colors.zavikAccent
                    isOn: ruleRow.modelData.isEnabled
                    Accessible.name: ruleRow.modelData.name
                    onFlipped: on => section.switched(ruleRow.modelData.id, on)
                }
            }
        }
    }
}
