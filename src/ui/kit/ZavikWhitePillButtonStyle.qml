import QtQuick
import QtQuick.Templates as T
import Zavik.Ui

// The primary button of the review panels: a semibold label on an inverted capsule with a soft shadow,
// pressed down to 0.96 with its fill at 0.86. It has no disabled look of its own: a caller that disables
// it lowers its opacity itself. Callers give `fontSize`, `horizontalPadding` and `height` (32 in the
// panels, 34 in the execution overlay).
T.AbstractButton {
    id: root

    property real fontSize: 13

    // The control's own horizontal padding is the style's.
    horizontalPadding: 18
    verticalPadding: 0
    implicitWidth: Math.ceil(label.implicitWidth) + leftPadding + rightPadding
    implicitHeight: 32
    focusPolicy: Qt.TabFocus
    Accessible.name: text
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    scale: pressed ? 0.96 : 1
    Behavior on scale { NumberAnimation { duration: Springs.duration("press"); easing: Springs.easing("press") } }

    contentItem: ZText {
        id: label
        text: root.text
        font.pixelSize: root.fontSize
        font.weight: Type.semibold
        color: Colors.zavikInvertedPillText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        maximumLineCount: 1
    }
    background: Item {
        Shadows {
            radius: height / 2
            wideColor: Colors.zavikInvertedPillShadow
            wideRadius: 6
            wideOffset: 2
        }
        Rectangle {
            objectName: "pillFill"
            anchors.fill: parent
            radius: height / 2
            color: Colors.zavikInvertedPillFill
            opacity: root.pressed ? 0.86 : 1
            Behavior on opacity { NumberAnimation { duration: Springs.duration("press"); easing: Springs.easing("press") } }
        }
        FocusRing {
            cornerRadius: root.height / 2
            visible: root.visualFocus
        }
    }
}
