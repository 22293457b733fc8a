import QtQuick
import QtQuick.Templates as T
import Zavik.Ui

// The small floating confirmation of a new rule: a check mark, "Rule created: name" and Undo.
Item {
    id: root

    property string message
    property string undoTitle
    signal undo()

    implicitWidth: row.implicitWidth + 28
    implicitHeight: 42

    Shadows {
        radius: 10
        wideColor: Qt.rgba(0, 0, 0, 0.12)
        wideRadius: 12
        wideOffset: 5
    }
    Rectangle {
        anchors.fill: parent
        radius: 10
        color: ColorScheme.reduceTransparency ? Colors.zavikModalPanel : Colors.materialRegular
        border.width: 0.8
        border.color: Colors.fade(Colors.zavikHairline, 0.82)
    }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 12
        SymbolImage {
            anchors.verticalCenter: parent.verticalCenter
            width: 14
            height: 14
            name: "checkmark.circle.fill"
            color: Colors.zavikAccent
        }
        ZText {
            id: messageText
            objectName: "noticeMessage"
            anchors.verticalCenter: parent.verticalCenter
            // One line; a very long name is cut, the button stays whole.
            width: Math.min(implicitWidth, 460)
            text: root.message
            font.pixelSize: Type.caption
            font.weight: Type.medium
            elide: Text.ElideMiddle
            maximumLineCount: 1
        }
        T.AbstractButton {
            id: undoButton
            objectName: "noticeUndo"
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: undoLabel.implicitWidth + 8
            implicitHeight: 26
            focusPolicy: Qt.TabFocus
            Accessible.name: root.undoTitle
            Keys.onSpacePressed: clicked()
            onClicked: root.undo()
            opacity: pressed ? 0.6 : 1
            contentItem: ZText {
                id: undoLabel
                text: root.undoTitle
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font.pixelSize: Type.caption
                font.weight: Type.semibold
                color: Colors.zavikAccent
            }
            background: Item {
                FocusRing {
                    cornerRadius: 6
                    visible: undoButton.visualFocus
                }
            }
        }
    }
}
