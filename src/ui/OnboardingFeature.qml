import QtQuick
import QtQuick.Layouts
import Zavik.Ui

// One feature line of the welcome step: a symbol tile, a title and a line of detail.
RowLayout {
    id: root

    property string icon
    property string title
    property string detail

    spacing: 14

    Rectangle {
        Layout.preferredWidth: 40
        Layout.preferredHeight: 40
        radius: 11
        color: Colors.fade(Colors.zavikControlFill, 0.22)
        SymbolImage {
            anchors.centerIn: parent
            width: 18
            height: 18
            name: root.icon
            color: Colors.zavikAccent
        }
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 2
        ZText {
            Layout.fillWidth: true
            text: root.title
            font.pixelSize: 14
            font.weight: Type.semibold
            wrapMode: Text.Wrap
        }
        ZText {
            Layout.fillWidth: true
            text: root.detail
            font.pixelSize: 12
            color: Colors.zavikSubtleText
            wrapMode: Text.Wrap
        }
    }
}
