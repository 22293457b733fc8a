import QtQuick
import QtQuick.Layouts
import Zavik.Ui

// A titled section of the folder panel: its rows, or an empty state when it has none.
ColumnLayout {
    id: root

    property string title
    property string systemImage
    property bool isEmpty: false
    property string emptyTitle
    property string emptyMessage
    default property alias content: rows.data

    spacing: 8

    Row {
        spacing: 5
        SymbolImage {
            anchors.verticalCenter: parent.verticalCenter
            width: 11
            height: 11
            name: root.systemImage
            color: Colors.zavikSecondaryText
        }
        ZText {
            text: root.title
            font.pixelSize: Type.caption
            font.weight: Type.semibold
            color: Colors.zavikSecondaryText
        }
    }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: root.isEmpty ? Math.max(70, empty.implicitHeight + 20) : rows.implicitHeight
        radius: 10
        color: Colors.fade(Colors.zavikControlFill, 0.14)
        ColumnLayout {
            id: empty
            objectName: "emptyState"
            visible: root.isEmpty
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            spacing: 3
            ZText {
                Layout.fillWidth: true
                text: root.emptyTitle
                font.pixelSize: Type.callout
                font.weight: Type.medium
            }
            ZText {
                Layout.fillWidth: true
                text: root.emptyMessage
                font.pixelSize: Type.caption
                color: Colors.zavikSubtleText
                wrapMode: Text.Wrap
            }
        }
        ColumnLayout {
            id: rows
            visible: !root.isEmpty
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            spacing: 0
        }
    }
}
