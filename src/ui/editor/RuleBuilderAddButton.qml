import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Zavik.Ui

// The builder's compact add button: a symbol and a title on a light capsule; a click calls `clicked` once.
T.AbstractButton {
    id: root

    property string title
    property string systemImage: "plus"

    implicitWidth: label.implicitWidth + 22
    implicitHeight: 34
    focusPolicy: Qt.TabFocus
    Accessible.name: title
    Keys.onSpacePressed: clicked()

    contentItem: Item {
        Row {
            id: label
            anchors.centerIn: parent
            spacing: 6
            SymbolImage {
                anchors.verticalCenter: parent.verticalCenter
                width: 12
                height: 12
                name: root.systemImage
                color: Colors.zavikSecondaryText
            }
            ZText {
                anchors.verticalCenter: parent.verticalCenter
                text: root.title
                color: Colors.zavikSecondaryText
            }
        }
    }
    background: Rectangle {
        radius: 7
        color: Colors.fade(Colors.zavikControlFill, 0.32)
        border.width: 0.7
        border.color: Colors.fade(Colors.zavikHairline, 0.72)
        FocusRing {
            cornerRadius: 7
            visible: root.visualFocus
        }
    }
}
