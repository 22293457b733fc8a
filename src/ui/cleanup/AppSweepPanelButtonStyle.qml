import QtQuick
import QtQuick.Templates as T
import Zavik.Ui

// A footer button of the application-sweep panel: a capsule in the primary (inverted, filled) or the
// secondary kind, with its own disabled look, pressed down to 0.96. Colours follow the order disabled,
// then primary, then pressed.
T.AbstractButton {
    id: root

    property bool isPrimary: false
    readonly property color labelColor: !enabled ? Colors.zavikFaintText
                                        : isPrimary ? Colors.zavikInvertedPillText
                                        : pressed ? Colors.primaryText : Colors.zavikSecondaryText
    readonly property color backgroundFill: !enabled ? Colors.fade(Colors.zavikControlFill, 0.24)
                                            : isPrimary ? Colors.fade(Colors.zavikInvertedPillFill, pressed ? 0.86 : 1)
                                            : Colors.fade(Colors.zavikPanel, pressed ? 0.78 : 0.96)
    readonly property color outlineColor: isPrimary ? "transparent"
                                          : Colors.fade(Colors.zavikPanelStroke, enabled ? 0.66 : 0.36)
    readonly property bool hasShadow: enabled && isPrimary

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
        font.pixelSize: 13
        font.weight: Type.semibold
        color: root.labelColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        maximumLineCount: 1
        Behavior on color { ColorAnimation { duration: Springs.duration("press") } }
    }
    background: Item {
        Shadows {
            visible: root.hasShadow
            radius: height / 2
            wideColor: Colors.zavikInvertedPillShadow
            wideRadius: 6
            wideOffset: 2
        }
        Rectangle {
            objectName: "pillFill"
            anchors.fill: parent
            radius: height / 2
            color: root.backgroundFill
            border.width: 0.7
            border.color: root.outlineColor
            Behavior on color { ColorAnimation { duration: Springs.duration("press") } }
        }
        FocusRing {
            cornerRadius: root.height / 2
            visible: root.visualFocus
        }
    }
}
