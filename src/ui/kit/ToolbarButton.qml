import QtQuick
import QtQuick.Templates as T
import Zavik.Ui

// The text-and-symbol button of page headers and toolbars: no background, secondary text that turns
// primary while pressed, and a small press-down spring. While `busy` its symbol turns (only then: an idle
// window draws nothing).
T.AbstractButton {
    id: root

    property string systemImage
    property bool busy: false

    readonly property color ink: !enabled ? Colors.fade(Colors.secondaryText, 0.5)
                                          : (pressed ? Colors.primaryText : Colors.zavikSecondaryText)

    implicitWidth: contentItem.implicitWidth + leftPadding + rightPadding
    implicitHeight: Math.max(34, contentItem.implicitHeight)
    leftPadding: 6
    rightPadding: 6
    focusPolicy: Qt.StrongFocus
    Accessible.name: text

    scale: pressed ? 0.96 : 1
    Behavior on scale {
        NumberAnimation { duration: Springs.duration("press"); easing: Springs.easing("press") }
    }

    contentItem: Row {
        spacing: 5
        SymbolImage {
            id: symbol
            objectName: "toolbarSymbol"
            anchors.verticalCenter: parent.verticalCenter
            visible: root.systemImage.length > 0
            width: 14
            height: 14
            name: root.systemImage
            color: root.busy ? Colors.zavikSecondaryText : root.ink
            NumberAnimation on rotation {
                running: root.busy && symbol.visible
                from: 0
                to: 360
                duration: 1000
                loops: Animation.Infinite
                onStopped: symbol.rotation = 0
            }
        }
        ZText {
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            font.pixelSize: 14
            font.weight: Type.medium
            color: root.ink
        }
    }
    background: Item {
        FocusRing {
            anchors.margins: 0
            visible: root.visualFocus
        }
    }
}
