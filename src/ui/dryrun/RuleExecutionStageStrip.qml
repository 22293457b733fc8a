import QtQuick
import Zavik.Ui

// The row of execution stages: a dot per stage, its title, and a short connector between them. The
// current working stage's dot grows to 1.25; colours and emphasis come from ExecutionPresentation.
// Where the titles are long (German) the row goes on in a second line instead of leaving the panel.
Flow {
    id: strip

    // [{title, colorRole, opacity, enlarged, highlighted}]
    property var elements: []

    spacing: 6
    leftPadding: 2
    rightPadding: 2

    Repeater {
        model: strip.elements
        Row {
            id: element
            required property var modelData
            required property int index
            objectName: "stage" + index
            spacing: 6
            Rectangle {
                objectName: "dot"
                anchors.verticalCenter: parent.verticalCenter
                width: 8
                height: 8
                radius: 4
                color: Colors.fade(Colors[element.modelData.colorRole], element.modelData.opacity)
                scale: element.modelData.enlarged ? 1.25 : 1
                Behavior on scale { NumberAnimation { duration: Springs.duration("stage"); easing: Springs.easing("stage") } }
            }
            ZText {
                anchors.verticalCenter: parent.verticalCenter
                text: element.modelData.title
                font.pixelSize: Type.caption2
                font.weight: element.modelData.highlighted ? Type.semibold : Type.medium
                color: element.modelData.highlighted ? Colors.zavikSecondaryText : Colors.zavikSubtleText
            }
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                visible: element.index < strip.elements.length - 1
                width: 18
                height: 1
                color: Colors.fade(Colors.zavikPanelStroke, 0.48)
            }
        }
    }
}
