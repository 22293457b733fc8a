import QtQuick
import QtQuick.Layouts
import Zavik.Ui

// The face of every pull-down choice in the builder: the title, then the chevron at the trailing edge.
// Shows only; its host's menu opens on a tap anywhere inside it. A longer title widens it; where the host
// gives it less room the title is cut on its one line.
Rectangle {
    id: root

    property string title
    property real minWidth: 0

    implicitWidth: Math.max(minWidth, 10 + Math.ceil(title_.implicitWidth) + 8 + 8 + 8 + chevron.width + 10)
    implicitHeight: 34
    radius: 7
    color: Colors.fade(Colors.zavikControlFill, 0.41)
    border.width: 0.7
    border.color: Colors.fade(Colors.zavikHairline, 0.72)

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        spacing: 8
        ZText {
            id: title_
            Layout.minimumWidth: 0
            Layout.preferredWidth: Math.ceil(implicitWidth)
            text: root.title
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Item {
            Layout.fillWidth: true
            Layout.minimumWidth: 8
        }
        SymbolImage {
            id: chevron
            Layout.preferredWidth: 12
            Layout.preferredHeight: 12
            name: "chevron.down"
            color: Colors.zavikSubtleText
        }
    }
}
