import QtQuick
import Zavik.Ui

// A flat rounded card behind a section: material and a tint, a hairline border, no shadow.
Item {
    id: root

    property color fill: Colors.zavikZoneBackground
    property real cornerRadius: 16
    default property alias content: holder.data

    Rectangle {
        anchors.fill: parent
        radius: root.cornerRadius
        color: ColorScheme.reduceTransparency ? Colors.zavikModalPanel : Colors.materialRegular
    }
    Rectangle {
        anchors.fill: parent
        radius: root.cornerRadius
        color: Colors.fade(root.fill, ColorScheme.reduceTransparency ? 0.2 : 0.52)
    }
    Item {
        id: holder
        anchors.fill: parent
    }
    Rectangle {
        anchors.fill: parent
        radius: root.cornerRadius
        color: "transparent"
        border.width: 1
        border.color: Colors.fade(Colors.zavikHairline, 0.78)
    }
}
