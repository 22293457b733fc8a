import QtQuick
import QtQuick.Layouts
import Zavik.Ui

// Why a Dry Run plan runs: the rule's match mode, each top-level condition and each condition group
// with its result, and the action that follows. It shows what the engine stored in the plan, as texts
// prepared by the host's model (`explanation`: modeTitle, modeSentence, conditions, groups,
// actionCaption, actionSummary); it evaluates nothing itself.
Item {
    id: view

    property var explanation: ({})

    implicitHeight: stack.implicitHeight + 20

    Rectangle {
        anchors.fill: parent
        radius: 9
        color: Colors.fade(Colors.zavikZoneBackground, 0.58)
    }

    Column {
        id: stack
        x: 10
        y: 10
        width: view.width - 20
        spacing: 8

        RowLayout {
            width: parent.width
            spacing: 6
            SymbolImage {
                Layout.preferredWidth: 12
                Layout.preferredHeight: 12
                Layout.alignment: Qt.AlignVCenter
                name: "checkmark.circle.fill"
                color: Colors.zavikAccent
            }
            ZText {
                objectName: "modeTitle"
                Layout.alignment: Qt.AlignVCenter
                text: view.explanation.modeTitle ?? ""
                font.pixelSize: Type.caption
                font.weight: Type.semibold
            }
            ZText {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                text: view.explanation.modeSentence ?? ""
                font.pixelSize: Type.caption
                color: Colors.zavikSubtleText
                wrapMode: Text.Wrap
            }
        }

        Repeater {
            model: view.explanation.conditions ?? []
            ConditionLine {
                required property var modelData
                width: stack.width
                line: modelData
            }
        }

        Repeater {
            model: view.explanation.groups ?? []
            Column {
                id: group
                required property var modelData
                required property int index
                objectName: "group" + index
                x: 14
                width: stack.width - 14
                spacing: 5
                ZText {
                    objectName: "groupHeader"
                    width: parent.width
                    text: group.modelData.header
                    font.pixelSize: Type.caption
                    font.weight: Type.semibold
                    color: group.modelData.isMatch ? Colors.zavikAccent : Colors.zavikSubtleText
                    wrapMode: Text.Wrap
                }
                Repeater {
                    model: group.modelData.conditions
                    ConditionLine {
                        required property var modelData
                        width: group.width
                        line: modelData
                    }
                }
            }
        }

        RowLayout {
            width: parent.width
            spacing: 6
            SymbolImage {
                Layout.preferredWidth: 12
                Layout.preferredHeight: 12
                Layout.alignment: Qt.AlignTop
                name: "arrow.turn.down.right"
                color: Colors.zavikAccent
            }
            ZText {
                Layout.alignment: Qt.AlignTop
                text: view.explanation.actionCaption ?? ""
                font.pixelSize: Type.caption
                font.weight: Type.semibold
            }
            ZText {
                objectName: "actionSummary"
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                text: view.explanation.actionSummary ?? ""
                font.pixelSize: Type.caption
                color: Colors.zavikSecondaryText
                wrapMode: Text.WrapAnywhere
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }
    }

    // One condition: its mark in a fixed frame (so the kind labels line up), kind, stored value, and the
    // result at the trailing edge, coloured like the mark.
    component ConditionLine: RowLayout {
        id: conditionLine
        property var line
        readonly property color ink: line.isMatch ? Colors.zavikAccent : Colors.zavikSubtleText
        spacing: 6
        Item {
            Layout.preferredWidth: 12
            Layout.preferredHeight: 12
            Layout.alignment: Qt.AlignVCenter
            SymbolImage {
                anchors.centerIn: parent
                width: 10
                height: 10
                name: conditionLine.line.isMatch ? "checkmark" : "xmark"
                color: conditionLine.ink
            }
        }
        ZText {
            objectName: "kindLabel"
            Layout.alignment: Qt.AlignVCenter
            text: conditionLine.line.kindLabel
            font.pixelSize: Type.caption
            font.weight: Type.medium
        }
        ZText {
            objectName: "conditionValue"
            visible: conditionLine.line.showsValue
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            Layout.alignment: Qt.AlignVCenter
            text: conditionLine.line.valueText
            font.pixelSize: Type.caption
            font.family: "monospace"
            color: Colors.zavikSecondaryText
            elide: Text.ElideRight
        }
        Item {
            visible: !conditionLine.line.showsValue
            Layout.fillWidth: true
        }
        ZText {
            objectName: "conditionStatus"
            Layout.leftMargin: 2
            Layout.alignment: Qt.AlignVCenter
            text: conditionLine.line.statusText
            font.pixelSize: Type.caption
            color: conditionLine.ink
        }
    }
}
