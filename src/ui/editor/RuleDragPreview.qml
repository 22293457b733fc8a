import QtQuick
import Zavik.Ui

// What the pointer carries while a condition or an action row is dragged: the handle symbol, the row's
// relation word and its kind. Conditions and actions look the same.
Rectangle {
    id: root

    property string title
    property string name

    implicitWidth: row.implicitWidth + 24
    implicitHeight: 34
    radius: height / 2
    color: Colors.zavikSelectedFill

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 8
        SymbolImage {
            anchors.verticalCenter: parent.verticalCenter
            width: 12
            height: 12
            name: "line.3.horizontal"
            color: Colors.zavikSelectedText
        }
        ZText {
            anchors.verticalCenter: parent.verticalCenter
            text: Localizer.phrase(root.title, Store.appLanguage)
            font.pixelSize: Type.caption2
            font.weight: Type.semibold
            color: Colors.zavikSelectedText
        }
        ZText {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, 260)
            text: root.name
            font.pixelSize: Type.caption
            font.weight: Type.semibold
            color: Colors.zavikSelectedText
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
}
