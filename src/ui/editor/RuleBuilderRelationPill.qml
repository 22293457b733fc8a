import QtQuick
import Zavik.Ui

// The capsule a branch connector carries to name its relation. It always takes 46 of width in its
// host's layout; a longer title widens the capsule about its centre rather than being cut.
Item {
    id: root

    property string title

    implicitWidth: 46
    implicitHeight: 24

    Rectangle {
        anchors.centerIn: parent
        width: label.implicitWidth + 14
        height: 24
        radius: 12
        color: Colors.zavikModalPanel
        border.width: 0.7
        border.color: Colors.fade(Colors.zavikHairline, 0.92)
        ZText {
            id: label
            anchors.centerIn: parent
            text: Localizer.phrase(root.title, Store.appLanguage)
            font.pixelSize: Type.caption
            font.weight: Type.semibold
        }
    }
}
