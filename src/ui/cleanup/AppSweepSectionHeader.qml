import QtQuick
import QtQuick.Layouts
import Zavik.Ui

// The two-line heading above a group of leftovers in the application-sweep panel; texts come translated.
ColumnLayout {
    id: root

    property string title
    property string detail

    spacing: 2

    Item { Layout.preferredHeight: 6 }
    ZText {
        Layout.fillWidth: true
        text: root.title
        font.pixelSize: 11
        font.weight: Type.bold
        maximumLineCount: 1
        elide: Text.ElideRight
    }
    ZText {
        Layout.fillWidth: true
        text: root.detail
        font.pixelSize: 10
        font.weight: Type.medium
        color: Colors.zavikSubtleText
        wrapMode: Text.WordWrap
        maximumLineCount: 2
        elide: Text.ElideRight
        Layout.preferredHeight: contentHeight
    }
    Item { Layout.preferredHeight: 3 }
}
