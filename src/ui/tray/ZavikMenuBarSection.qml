import QtQuick
import QtQuick.Layouts
import Zavik.Ui

// A group of the quick panel's rows on a faint rounded fill with a hairline outline.
Item {
    id: section

    default property alias content: rows.data

    Layout.fillWidth: true
    implicitWidth: rows.implicitWidth + 10
    implicitHeight: rows.implicitHeight + 10

    Rectangle {
        anchors.fill: parent
        radius: 11
        color: Colors.fade(Colors.zavikControlFill, 0.34)
        border.width: 0.6
        border.color: Colors.fade(Colors.zavikPanelStroke, 0.54)
    }
    ColumnLayout {
        id: rows
        x: 5
        y: 5
        width: parent.width - 10
        spacing: 1
    }
}
