import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Zavik.Ui

// The exclusion kind as three segments with an inverted pill behind the chosen one. Tapping a segment
// only reports it through `chosen`; the pill follows `selection` whoever changed it. Titles that run long
// in a language shrink to 82 % rather than leave their segment.
Rectangle {
    id: root

    property string selection
    property real segmentWidth: 64
    property real segmentHeight: 24
    property real segmentSpacing: 2
    readonly property var kinds: RuleValueInputs.exclusionKinds()
    readonly property int selectedIndex: Math.max(0, kinds.indexOf(selection))

    signal chosen(string kind)

    implicitWidth: 204
    implicitHeight: segmentHeight + 4
    radius: 8
    color: Colors.fade(Colors.zavikControlFill, 0.34)
    border.width: 0.6
    border.color: Colors.fade(Colors.zavikHairline, 0.7)

    Item {
        id: inner
        x: 2
        y: 2
        width: root.width - 4
        height: root.segmentHeight

        Rectangle {
            objectName: "kindIndicator"
            width: root.segmentWidth
            height: root.segmentHeight
            radius: 6
            color: Colors.zavikInvertedPillFill
            x: (root.segmentWidth + root.segmentSpacing) * root.selectedIndex
            Behavior on x {
                NumberAnimation { duration: Springs.duration("tabs"); easing: Springs.easing("tabs") }
            }
            Rectangle {
                z: -1
                anchors.fill: parent
                anchors.topMargin: 2
                anchors.bottomMargin: -2
                radius: 6
                color: Colors.fade(Colors.zavikInvertedPillShadow, 0.5)
            }
        }

        Row {
            spacing: root.segmentSpacing
            Repeater {
                model: root.kinds
                delegate: T.AbstractButton {
                    id: segment
                    required property string modelData
                    required property int index
                    readonly property bool selected: index === root.selectedIndex
                    objectName: "segment:" + modelData
                    width: root.segmentWidth
                    height: root.segmentHeight
                    focusPolicy: Qt.TabFocus
                    Accessible.role: Accessible.RadioButton
                    Accessible.name: label.text
                    Accessible.checked: selected
                    Keys.onSpacePressed: clicked()
                    onClicked: root.chosen(modelData)
                    contentItem: ZText {
                        id: label
                        text: Localizer.phrase(segment.modelData, Store.appLanguage)
                        font.pixelSize: 11
                        font.weight: segment.selected ? Type.semibold : Type.medium
                        // The desktop's fonts run wider than the segments were drawn for: a touch tighter
                        // keeps a long German title whole at 82 %.
                        font.letterSpacing: -0.3
                        color: segment.selected ? Colors.zavikInvertedPillText : Colors.zavikSecondaryText
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: Math.floor(11 * 0.82)
                        // Only a title still too wide at 82 % is cut.
                        elide: Text.ElideRight
                        maximumLineCount: 1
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
}
