import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Zavik.Ui

// One empty folder of the clean-up panel: tick box, folder symbol, name and full path, reveal button.
// The name and path are data, shown as written; no date is shown.
Item {
    id: row

    required property string folderID
    required property string name
    required property string path
    property bool isSelected: false
    property string revealHelp
    property bool showsDivider: false
    signal toggled()
    signal revealRequested()

    implicitHeight: Math.max(52, content.implicitHeight + 12)

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.topMargin: 6
        anchors.bottomMargin: 6
        spacing: 12

        T.AbstractButton {
            id: tick
            objectName: "tick"
            Layout.preferredWidth: 18
            Layout.preferredHeight: 18
            focusPolicy: Qt.StrongFocus
            checkable: false
            Accessible.role: Accessible.CheckBox
            Accessible.name: row.name
            Accessible.checked: row.isSelected
            Keys.onReturnPressed: row.toggled()
            Keys.onEnterPressed: row.toggled()
            onClicked: row.toggled()
            contentItem: SymbolImage {
                name: row.isSelected ? "checkmark.square.fill" : "square"
                color: row.isSelected ? Colors.zavikAccent : Colors.zavikSubtleText
            }
            background: Item {
                FocusRing {
                    cornerRadius: 4
                    visible: tick.visualFocus
                }
            }
        }
        Item {
            Layout.preferredWidth: 22
            Layout.preferredHeight: 22
            SymbolImage {
                anchors.centerIn: parent
                width: 15
                height: 15
                name: "folder"
                color: Colors.zavikSecondaryText
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 3
            ZText {
                Layout.fillWidth: true
                text: row.name
                font.pixelSize: Type.callout
                font.weight: Type.semibold
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            ZText {
                objectName: "path"
                Layout.fillWidth: true
                text: row.path
                font.pixelSize: Type.caption2
                font.family: "monospace"
                color: Colors.zavikSubtleText
                elide: Text.ElideMiddle
                maximumLineCount: 1
            }
        }
        Item { Layout.minimumWidth: 8 }
        T.AbstractButton {
            id: reveal
            objectName: "reveal"
            Layout.preferredWidth: 30
            Layout.preferredHeight: 30
            focusPolicy: Qt.StrongFocus
            Accessible.name: row.revealHelp
            ToolTip.visible: hovered && row.revealHelp.length > 0
            ToolTip.text: row.revealHelp
            ToolTip.delay: 600
            Keys.onReturnPressed: row.revealRequested()
            Keys.onEnterPressed: row.revealRequested()
            onClicked: row.revealRequested()
            contentItem: Item {
                SymbolImage {
                    anchors.centerIn: parent
                    width: 16
                    height: 16
                    name: "arrow.forward.circle"
                    color: Colors.zavikSecondaryText
                }
            }
            background: Item {
                FocusRing {
                    cornerRadius: 8
                    visible: reveal.visualFocus
                }
            }
        }
    }

    // Hairlines stand between rows only.
    Rectangle {
        objectName: "divider"
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        height: 0.5
        visible: row.showsDivider
        color: Colors.zavikHairline
    }
}
