import QtQuick
import Zavik.Ui

// The compact unit menu beside an amount field: the current unit and a chevron, `menuWidth` wide, under
// the same hairline as the field. `choices` as MenuPicker takes them; `chosen` hands back the position.
MenuPicker {
    id: root

    property real menuWidth: 82

    implicitWidth: menuWidth
    implicitHeight: 28
    opacity: enabled ? (pressed ? 0.7 : 1) : 0.45

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: "transparent"
        border.width: 0.6
        border.color: Colors.fade(Colors.zavikHairline, 0.7)
    }
}
