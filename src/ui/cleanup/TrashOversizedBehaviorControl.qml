import QtQuick
import QtQuick.Templates as T
import Zavik.Ui

// The two-segment choice for Trash items larger than the whole limit: keep them, or clean them now. The
// pill under the chosen segment turns to the danger colour for "clean now". It writes nothing itself:
// `chosen` hands the position to the caller, and `selection` follows the store.
Item {
    id: root

    property int selection: 0
    property var titles: []
    property real segmentWidth: 72
    property real segmentHeight: 24
    property real segmentSpacing: 2
    signal chosen(int selection)
    // The given width, or wider where a title needs it (German): a cut title would hide the choice.
    readonly property real slotWidth: Math.max(segmentWidth, Math.ceil(Math.max(first.advanceWidth, second.advanceWidth)) + 12)

    TextMetrics { id: first; font.pixelSize: 11; font.weight: Type.semibold; text: root.titles[0] || "" }
    TextMetrics { id: second; font.pixelSize: 11; font.weight: Type.semibold; text: root.titles[1] || "" }

    implicitWidth: 2 * slotWidth + segmentSpacing + 4
    implicitHeight: segmentHeight + 4
    opacity: enabled ? 1 : 0.45

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: Colors.fade(Colors.zavikControlFill, 0.34)
        border.width: 0.6
        border.color: Colors.fade(Colors.zavikHairline, 0.7)
    }
    Rectangle {
        objectName: "selectionPill"
        x: 2 + Math.max(0, root.selection) * (root.slotWidth + root.segmentSpacing)
        y: 2
        width: root.slotWidth
        height: root.segmentHeight
        radius: 6
        color: root.selection === 1 ? Colors.zavikDanger : Colors.zavikInvertedPillFill
        Behavior on x { NumberAnimation { duration: Springs.duration("tabs"); easing: Springs.easing("tabs") } }
        Behavior on color { ColorAnimation { duration: Springs.duration("tabs"); easing: Springs.easing("tabs") } }
    }
    Row {
        x: 2
        y: 2
        spacing: root.segmentSpacing
        Repeater {
            model: root.titles
            delegate: T.AbstractButton {
                id: segment
                required property int index
                required property string modelData
                readonly property bool isSelected: index === root.selection
                objectName: "segment" + index
                width: root.slotWidth
                height: root.segmentHeight
                focusPolicy: Qt.TabFocus
                Accessible.role: Accessible.RadioButton
                Accessible.name: modelData
                Accessible.checked: isSelected
                Keys.onSpacePressed: clicked()
                onClicked: if (!isSelected) root.chosen(index)
                contentItem: ZText {
                    text: segment.modelData
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font.pixelSize: 11
                    font.weight: segment.isSelected ? Type.semibold : Type.medium
                    color: segment.isSelected ? Colors.zavikInvertedPillText : Colors.zavikSecondaryText
                    maximumLineCount: 1
                }
                background: FocusRing {
                    cornerRadius: 6
                    visible: segment.visualFocus
                }
            }
        }
    }
}
