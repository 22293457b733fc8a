import QtQuick
import QtQuick.Templates as T
import Zavik.Ui

// Rescan, select all and invert as three segments with a pill that rests on the segment pressed last,
// also once that segment is disabled. Each segment is its own Tab stop; Space, Return and Enter press it.
Item {
    id: root

    enum Segment { Rescan, SelectAll, Invert }

    property string rescanTitle
    property string selectAllTitle
    property string invertTitle
    property bool rescanDisabled: false
    property bool selectAllDisabled: false
    property bool invertDisabled: false
    property int selectedSegment: EmptyFolderSelectionControl.Segment.Rescan
    property real segmentWidth: 72
    property real segmentHeight: 24
    property real segmentSpacing: 2
    signal rescan()
    signal selectAll()
    signal invert()

    readonly property var titles: [rescanTitle, selectAllTitle, invertTitle]
    readonly property var disabled: [rescanDisabled, selectAllDisabled, invertDisabled]
    readonly property Item chosenSegment: segments.count > selectedSegment ? segments.itemAt(selectedSegment) : null

    function press(segment) {
        if (root.disabled[segment])
            return
        root.selectedSegment = segment
        if (segment === EmptyFolderSelectionControl.Segment.Rescan)
            root.rescan()
        else if (segment === EmptyFolderSelectionControl.Segment.SelectAll)
            root.selectAll()
        else
            root.invert()
    }

    implicitWidth: row.implicitWidth + 4
    implicitHeight: segmentHeight + 4

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: Colors.fade(Colors.zavikControlFill, 0.34)
        border.width: 0.6
        border.color: Colors.fade(Colors.zavikHairline, 0.7)
    }
    Rectangle {
        objectName: "highlight"
        x: 2 + (root.chosenSegment ? root.chosenSegment.x : 0)
        y: 2
        width: root.chosenSegment ? root.chosenSegment.width : root.segmentWidth
        height: root.segmentHeight
        radius: 6
        color: Colors.zavikInvertedPillFill
        Behavior on x { NumberAnimation { duration: Springs.duration("tabs"); easing: Springs.easing("tabs") } }
        Shadows {
            z: -1
            radius: 6
            wideColor: Colors.zavikInvertedPillShadow
            wideRadius: 5
            wideOffset: 2
            nearColor: "transparent"
            nearRadius: 0
            nearOffset: 0
        }
    }

    Row {
        id: row
        x: 2
        y: 2
        spacing: root.segmentSpacing
        Repeater {
            id: segments
            model: 3
            T.AbstractButton {
                id: segment
                required property int index
                readonly property bool chosen: index === root.selectedSegment
                objectName: ["rescan", "selectAll", "invert"][index]
                // A title that does not fit widens its segment instead of being cut.
                width: Math.max(root.segmentWidth, Math.ceil(label.implicitWidth) + 12)
                height: root.segmentHeight
                enabled: !root.disabled[index]
                focusPolicy: Qt.StrongFocus
                text: root.titles[index]
                Accessible.name: text
                Keys.onReturnPressed: root.press(index)
                Keys.onEnterPressed: root.press(index)
                onClicked: root.press(index)
                contentItem: ZText {
                    id: label
                    text: segment.text
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font.pixelSize: 11
                    font.weight: segment.chosen ? Type.semibold : Type.medium
                    color: segment.chosen ? Colors.zavikInvertedPillText : Colors.zavikSecondaryText
                    opacity: segment.enabled ? 1 : 0.5
                }
                background: Item {
                    FocusRing {
                        cornerRadius: 6
                        visible: segment.visualFocus
                    }
                }
            }
        }
    }
}
