import QtQuick
import QtQuick.Layouts
import Zavik.Ui

// One watched folder: its switch, name and path, and whether it is watched with its file count.
Item {
    id: root

    property var folder: ({})
    property bool showsDivider: false
    readonly property bool isOn: folder.isEnabled === true
    signal enabledFlipped(bool on)

    implicitHeight: row.implicitHeight + 22

    RowLayout {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 4
        anchors.rightMargin: 4
        spacing: 12
        ToggleSwitch {
            objectName: "folderSwitch"
            isOn: root.isOn
            Accessible.name: root.folder.name || ""
            onFlipped: on => root.enabledFlipped(on)
        }
        Item {
            Layout.preferredWidth: 24
            Layout.preferredHeight: 18
            SymbolImage {
                objectName: "folderSymbol"
                anchors.centerIn: parent
                width: 16
                height: 16
                name: "folder"
                color: root.isOn ? Colors.zavikAccent : Colors.zavikSubtleText
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            ZText {
                objectName: "folderName"
                Layout.fillWidth: true
                text: root.folder.name || ""
                font.pixelSize: Type.callout
                font.weight: Type.semibold
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            ZText {
                Layout.fillWidth: true
                text: root.folder.path || ""
                font.pixelSize: Type.caption
                font.family: "monospace"
                color: Colors.zavikSubtleText
                elide: Text.ElideMiddle
                maximumLineCount: 1
            }
        }
        Item { Layout.preferredWidth: 12 - row.spacing }
        ColumnLayout {
            spacing: 3
            ZText {
                objectName: "folderStatus"
                Layout.alignment: Qt.AlignRight
                text: root.folder.statusText || ""
                font.pixelSize: Type.caption
                font.weight: Type.semibold
                color: root.isOn ? Colors.zavikAccent : Colors.zavikSubtleText
            }
            ZText {
                Layout.alignment: Qt.AlignRight
                text: root.folder.countText || ""
                font.pixelSize: Type.caption2
                color: Colors.zavikSubtleText
            }
        }
    }
    Rectangle {
        visible: root.showsDivider
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: Colors.fade(Colors.zavikPanelStroke, 0.58)
    }
}
