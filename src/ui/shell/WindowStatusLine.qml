import QtQuick
import Zavik.Ui

// The main window's status line along its bottom edge: the store's latest report, on every page. A report
// too long for one line takes a second, so a sentence that says what to do next is read whole; only beyond
// that is it cut, with the whole text on hover. It changes in place: a report is read, not watched.
Item {
    id: root

    property string text: ""

    implicitHeight: line.lineCount > 1 ? Math.ceil(line.implicitHeight) + 10 : 26

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 1
        color: Colors.zavikHairline
    }

    HoverFullText {
        id: line
        objectName: "statusLineText"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        text: root.text
        color: Colors.zavikSecondaryText
        font.pixelSize: Type.callout
        maximumLineCount: 2
        wrapMode: Text.Wrap
        Accessible.role: Accessible.StatusBar
        Accessible.name: root.text
    }
}
