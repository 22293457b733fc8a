import QtQuick
import Zavik.Ui

// The main window's status line along its bottom edge: the store's latest report, on every page, one
// line cut at its end with the whole text on hover. It changes in place: a report is read, not watched.
Item {
    id: root

    property string text: ""

    implicitHeight: 26

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 1
        color: Colors.zavikHairline
    }

    HoverFullText {
        objectName: "statusLineText"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        text: root.text
        color: Colors.zavikSecondaryText
        font.pixelSize: Type.callout
        maximumLineCount: 1
        wrapMode: Text.NoWrap
        Accessible.role: Accessible.StatusBar
        Accessible.name: root.text
    }
}
