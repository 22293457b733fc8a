import QtQuick
import Zavik.Ui

// The card every modal panel ends with: an opaque fill under a panel tint, an inner highlight, an
// outline and two shadows. Nothing blurs what lies behind a panel, so its fills are the opaque ones of
// reduced transparency on every renderer and setting: a see-through fill would show the page's text.
Item {
    id: root

    property real cornerRadius: 20
    // Set where its window is cut to the card's outline, on a display where nothing blends the window with
    // what lies behind it.
    property bool isCutToShape: false
    default property alias content: holder.data

    WindowCutGround {
        visible: root.isCutToShape
    }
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
        objectName: "material"
        anchors.fill: parent
        radius: root.cornerRadius
        color: Colors.zavikModalPanel
    }
    Rectangle {
        anchors.fill: parent
        radius: root.cornerRadius
        color: Colors.fade(Colors.zavikPanel, 0.94)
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
