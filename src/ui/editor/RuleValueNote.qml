import QtQuick
import Zavik.Ui

// In place of a value input, for a kind that takes no value: a check mark and what the kind does instead.
Item {
    id: root

    property string text

    implicitHeight: 28
    implicitWidth: noteRow.implicitWidth
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    Row {
        id: noteRow
        anchors.verticalCenter: parent.verticalCenter
        spacing: 7
        SymbolImage {
            anchors.verticalCenter: parent.verticalCenter
            width: 12
            height: 12
            name: "checkmark.circle"
            color: Colors.zavikAccent
        }
        ZText {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, root.width - 19)
            text: root.text
            font.pixelSize: Type.caption
            color: Colors.zavikSubtleText
            wrapMode: Text.Wrap
        }
    }
}
