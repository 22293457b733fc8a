import QtQuick
import Zavik.Ui

// The main window's header under the window manager's frame: the switch between the rules, the review
// queue and the history, centred. The frame carries the title and the window buttons.
Item {
    id: root

    property var titles: []
    property int selectedIndex: 0
    signal selected(int index)

    implicitHeight: pageSwitch.implicitHeight + 20

    SettingsTabs {
        id: pageSwitch
        objectName: "pageSwitch"
        anchors.centerIn: parent
        tabName: "pageTab"
        titles: root.titles
        selectedIndex: root.selectedIndex
        onSelected: index => root.selected(index)
    }
}
