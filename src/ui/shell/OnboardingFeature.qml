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
    // A plain column: a layout keeps the height its texts had while they wrapped at a narrower width.
    Column {
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignVCenter
        spacing: 2
        ZText {
            width: parent.width
            text: root.title
            font.pixelSize: 14
            font.weight: Type.semibold
            wrapMode: Text.Wrap
        }
        ZText {
            width: parent.width
            text: root.detail
            font.pixelSize: 12
            color: Colors.zavikSubtleText
            wrapMode: Text.Wrap
        }
    }
}
