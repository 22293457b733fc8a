import QtQuick
import Zavik.Ui

// A title with a chevron that leads somewhere: a card's action row, the activity card's footer. The whole row
// takes the press.
Item {
    id: root

    property string title
    property real pixelSize: 11
    property color color: Edge.accent
    property color chevronColor: Edge.accent
    property real chevronOpacity: 0.7
    // Pushes the chevron to the row's far end.
    property bool spread: false
    signal clicked()

    implicitHeight: 20
    width: parent ? parent.width : implicitWidth
    implicitWidth: row.implicitWidth
    opacity: enabled ? 1 : 0.55

    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.onPressAction: root.clicked()

    Row {
        id: row
        anchors.verticalCenter: parent.verticalCenter
        spacing: root.spread ? 6 : 4
        Text {
            id: label
            anchors.verticalCenter: parent.verticalCenter
            width: root.spread ? Math.min(implicitWidth, root.width - chevron.width - 10) : implicitWidth
            text: root.title
            color: root.color
            font.pixelSize: root.pixelSize
            font.weight: root.spread ? Font.Medium : Font.DemiBold
            elide: Text.ElideRight
        }
        Item { width: root.spread ? Math.max(4, root.width - label.width - chevron.width - 12) : 0; height: 1 }
        SymbolImage {
            id: chevron
            anchors.verticalCenter: parent.verticalCenter
            width: 8
            height: 8
            name: "chevron.right"
            color: root.chevronColor
            opacity: root.chevronOpacity
        }
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }
}
