import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Zavik.Ui

// A symbol in a square frame whose whole area is the click target: the builder's delete, folder and
// menu buttons. Focus from Tab only, so a click never ends an edit in progress.
T.AbstractButton {
    id: root

    property string symbol
    property color ink: Colors.zavikSubtleText
    property string help
    property real symbolSize: 13

    implicitWidth: 34
    implicitHeight: 34
    focusPolicy: Qt.TabFocus
    Accessible.name: help
    ToolTip.visible: hovered && help.length > 0
    ToolTip.delay: 600
    ToolTip.text: help
    Keys.onSpacePressed: clicked()
    opacity: pressed ? 0.7 : 1

    contentItem: Item {
        SymbolImage {
            anchors.centerIn: parent
            width: root.symbolSize
            height: root.symbolSize
            name: root.symbol
            color: root.ink
        }
    }
    background: Item {
        FocusRing {
            cornerRadius: 7
            anchors.margins: 3
            visible: root.visualFocus
        }
    }
}
