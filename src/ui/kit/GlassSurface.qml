import QtQuick
import Zavik.Ui

// The card every modal panel ends with: a material fill under a panel tint, an inner highlight, an
// outline and two shadows. With reduced transparency the fills turn opaque; strokes and shadows stay.
Item {
    id: root

    property real cornerRadius: 20
    default property alias content: holder.data

    Shadows {
        radius: root.cornerRadius
        wideColor: Qt.rgba(0, 0, 0, Colors.dark ? 0.30 : 0.14)
        wideRadius: 28
        wideOffset: 18
        nearColor: Qt.rgba(0, 0, 0, Colors.dark ? 0.14 : 0.07)
        nearRadius: 7
        nearOffset: 3
    }
    Rectangle {
        anchors.fill: parent
        radius: root.cornerRadius
        color: ColorScheme.reduceTransparency ? Colors.zavikModalPanel : Colors.materialRegular
    }
    Rectangle {
        anchors.fill: parent
        radius: root.cornerRadius
        color: Colors.fade(Colors.zavikPanel,
                            ColorScheme.reduceTransparency ? 0.94 : (Colors.dark ? 0.30 : 0.24))
    }
    Item {
        id: holder
        anchors.fill: parent
        clip: true
    }
    Rectangle {
        anchors.fill: parent
        anchors.margins: 1
        radius: Math.max(root.cornerRadius - 1, 1)
        color: "transparent"
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, Colors.dark ? 0.16 : 0.58)
    }
    Rectangle {
        anchors.fill: parent
        radius: root.cornerRadius
        color: "transparent"
        border.width: 1
        border.color: Colors.fade(Colors.zavikPanelStroke, 0.52)
    }
}
