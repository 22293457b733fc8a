import QtQuick
import Zavik.Ui

// The seven history filters as one capsule of segments with a pill that slides to the chosen one.
// The control is a single tab stop; the arrow keys move the choice.
Item {
    id: root

    property var titles: []
    property int selectedIndex: 0
    property real segmentWidth: 68
    // Room each side of a title inside the chosen pill, clear of its rounded ends.
    readonly property real titlePadding: 12
    signal selected(int index)

    // A segment whose title would not fit widens instead of cutting it; the others keep their width.
    function widthOf(index) {
        const title = measures.count > index ? measures.itemAt(index) : null
        return Math.max(segmentWidth, title ? Math.ceil(title.implicitWidth) + 2 * titlePadding : 0)
    }
    readonly property Item chosenSegment: segments.count > selectedIndex ? segments.itemAt(selectedIndex) : null

    implicitWidth: row.implicitWidth + 8
    implicitHeight: 36
    activeFocusOnTab: true
    Accessible.role: Accessible.PageTabList
    Accessible.name: titles.length > selectedIndex ? titles[selectedIndex] : ""

    Keys.onLeftPressed: choose(selectedIndex - 1)
    Keys.onRightPressed: choose(selectedIndex + 1)
    function choose(index) {
        if (index >= 0 && index < titles.length && index !== selectedIndex)
            root.selected(index)
    }

    // The titles at their full size, only measured.
    Repeater {
        id: measures
        model: root.titles
        ZText {
            required property string modelData
            visible: false
            text: modelData
            font.pixelSize: 12
            font.weight: Type.semibold
        }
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
        objectName: "selectionPill"
        x: 4 + (root.chosenSegment ? root.chosenSegment.x : 0)
        y: 4 + 2
        width: root.chosenSegment ? root.chosenSegment.width : root.segmentWidth
        height: 28
        radius: 14
        color: Colors.zavikInvertedPillShadow
        opacity: 0.6
        Behavior on x { enabled: root.chosenSegment !== null; NumberAnimation { duration: Springs.duration("selection"); easing: Springs.easing("selection") } }
    }
    Rectangle {
        id: pill
        objectName: "chosenPill"
        x: 4 + (root.chosenSegment ? root.chosenSegment.x : 0)
        y: 4
        width: root.chosenSegment ? root.chosenSegment.width : root.segmentWidth
        height: 28
        radius: 14
        color: Colors.zavikInvertedPillFill
        Behavior on x { enabled: root.chosenSegment !== null; NumberAnimation { duration: Springs.duration("selection"); easing: Springs.easing("selection") } }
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
                id: segmentButton
                required property int index
                required property string modelData
                readonly property bool chosen: index === root.selectedIndex
                width: root.widthOf(index)
                height: 28
                text: modelData
                onClicked: root.choose(index)
                ZText {
                    objectName: "filterTitle"
                    parent: segmentButton.contentItem
                    anchors.fill: parent
                    anchors.leftMargin: 4
                    anchors.rightMargin: 4
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    text: segmentButton.modelData
                    font.pixelSize: 12
                    font.weight: segmentButton.chosen ? Type.semibold : Type.medium
                    color: segmentButton.chosen ? Colors.zavikInvertedPillText : Colors.zavikSecondaryText
                }
            }
        }
    }
}
