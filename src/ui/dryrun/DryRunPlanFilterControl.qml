import QtQuick
import Zavik.Ui

// The Dry Run's four plan filters as a capsule of segments, each as wide as its title, with one inverted
// capsule that slides and stretches to the chosen segment, also when the panel changes the choice. The
// control is a single tab stop; the arrow keys move the choice.
Item {
    id: root

    // The four titles with their counts, in the filters' order, already translated.
    property var titles: []
    property int selection: 0
    signal selected(int index)

    readonly property Item chosenSegment: segments.count > selection ? segments.itemAt(selection) : null

    implicitWidth: row.implicitWidth + 8
    implicitHeight: 36
    activeFocusOnTab: true
    Accessible.role: Accessible.PageTabList
    Accessible.name: titles.length > selection ? titles[selection] : ""

    Keys.onLeftPressed: choose(selection - 1)
    Keys.onRightPressed: choose(selection + 1)
    function choose(index) {
        if (index >= 0 && index < titles.length && index !== selection)
            root.selected(index)
    }

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Colors.fade(Colors.zavikControlFill, 0.34)
    }
    FocusRing {
        cornerRadius: root.height / 2
        visible: root.activeFocus
    }

    Rectangle {
        id: capsule
        objectName: "selectionCapsule"
        visible: root.chosenSegment !== null
        x: 4 + (root.chosenSegment ? root.chosenSegment.x : 0)
        y: 4
        width: root.chosenSegment ? root.chosenSegment.width : 0
        height: 28
        radius: 14
        color: Colors.zavikInvertedPillFill
        Behavior on x { NumberAnimation { duration: Springs.duration("selection"); easing: Springs.easing("selection") } }
        Behavior on width { NumberAnimation { duration: Springs.duration("selection"); easing: Springs.easing("selection") } }
        Shadows {
            z: -1
            radius: 14
            wideColor: Colors.zavikInvertedPillShadow
            wideRadius: 5
            wideOffset: 2
        }
    }

    Row {
        id: row
        x: 4
        y: 4
        spacing: 3
        Repeater {
            id: segments
            model: root.titles
            ZavikStatusTabButtonStyle {
                id: segment
                required property int index
                required property string modelData
                readonly property bool chosen: index === root.selection
                objectName: "filterSegment" + index
                width: Math.ceil(measure.implicitWidth) + 20
                height: 28
                text: modelData
                onClicked: root.choose(index)
                // Measured at the chosen weight, so the segment does not change width when chosen.
                ZText {
                    id: measure
                    visible: false
                    text: segment.modelData
                    font.pixelSize: 12
                    font.weight: Type.semibold
                }
                ZText {
                    parent: segment.contentItem
                    anchors.fill: parent
                    anchors.leftMargin: 10
                    anchors.rightMargin: 10
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    text: segment.modelData
                    font.pixelSize: 12
                    font.weight: segment.chosen ? Type.semibold : Type.medium
                    color: segment.chosen ? Colors.zavikInvertedPillText : Colors.zavikSecondaryText
                    maximumLineCount: 1
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 11
                    elide: Text.ElideRight
                }
            }
        }
    }
}
