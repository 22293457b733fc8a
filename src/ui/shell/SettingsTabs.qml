import QtQuick
import QtQuick.Templates as T
import Zavik.Ui

// The kit's segmented control of three (the settings panel's tabs, the main window's pages): an inverted
// pill under the selected segment slides with the tab spring whenever the selection changes, from a
// click or from elsewhere.
Item {
    id: root

    property var titles: []
    property int selectedIndex: 0
    property real tabWidth: 100
    property real tabHeight: 30
    property real tabSpacing: 4
    // Segments are named this with their index ("settingsTab0").
    property string tabName: "settingsTab"
    signal selected(int index)

    // Titles longer than a tab widen every tab alike, so a German or Japanese title is never cut.
    readonly property real cellWidth: {
        let widest = tabWidth
        for (let i = 0; i < measures.count; ++i)
            widest = Math.max(widest, measures.itemAt(i).implicitWidth + 16)
        return Math.ceil(widest)
    }

    implicitWidth: 3 * cellWidth + 2 * tabSpacing + 6
    implicitHeight: tabHeight + 6

    Repeater {
        id: measures
        model: root.titles
        ZText {
            required property string modelData
            visible: false
            text: modelData
            font.pixelSize: 13
            font.weight: Type.semibold
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: Colors.fade(Colors.zavikControlFill, 0.3)
        border.width: 0.6
        border.color: Colors.fade(Colors.zavikHairline, 0.7)
    }
    Rectangle {
        objectName: "tabIndicator"
        x: 3 + root.selectedIndex * (root.cellWidth + root.tabSpacing)
        y: 3
        width: root.cellWidth
        height: root.tabHeight
        radius: 8
        color: Colors.zavikInvertedPillFill
        Behavior on x { NumberAnimation { duration: Springs.duration("tabs"); easing: Springs.easing("tabs") } }
        Shadows {
            z: -1
            radius: 8
            wideColor: Colors.zavikInvertedPillShadow
            wideRadius: 5
            wideOffset: 2
            nearColor: "transparent"
            nearRadius: 0
            nearOffset: 0
        }
    }
    Row {
        x: 3
        y: 3
        spacing: root.tabSpacing
        Repeater {
            model: root.titles
            T.AbstractButton {
                id: tab
                required property string modelData
                required property int index
                readonly property bool isSelected: index === root.selectedIndex
                objectName: root.tabName + index
                width: root.cellWidth
                height: root.tabHeight
                focusPolicy: Qt.StrongFocus
                Accessible.role: Accessible.PageTab
                Accessible.name: modelData
                Accessible.checked: isSelected
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
                onClicked: root.selected(index)
                contentItem: ZText {
                    text: tab.modelData
                    font.pixelSize: 13
                    font.weight: tab.isSelected ? Type.semibold : Type.medium
                    color: tab.isSelected ? Colors.zavikInvertedPillText : Colors.zavikSecondaryText
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    Behavior on color { ColorAnimation { duration: Springs.duration("tabs") } }
                }
                background: Item {
                    FocusRing {
                        cornerRadius: 8
                        visible: tab.visualFocus
                    }
                }
            }
        }
    }
}
