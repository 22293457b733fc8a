import QtQuick
import QtQuick.Layouts
import Zavik.Ui

// One whitelisted folder: its name and path, the "excluded from rules" badge and the remove button,
// which removes the entry at once.
Item {
    id: root

    property var entry: ({})
    property string badgeText
    property string removeHelp
    property bool showsDivider: false
    signal remove()

    implicitHeight: row.implicitHeight + 22

    RowLayout {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12
        Item {
            Layout.preferredWidth: 24
            Layout.preferredHeight: 18
            SymbolImage {
                anchors.centerIn: parent
                width: 16
                height: 16
                name: "shield"
                color: Colors.zavikSecondaryText
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            ZText {
                Layout.fillWidth: true
                text: root.entry.name || ""
                font.pixelSize: Type.callout
                font.weight: Type.semibold
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            ZText {
                Layout.fillWidth: true
                text: root.entry.path || ""
                font.pixelSize: Type.caption
                font.family: "monospace"
                color: Colors.zavikSubtleText
                elide: Text.ElideMiddle
                maximumLineCount: 1
            }
        }
        Item { Layout.preferredWidth: 12 - row.spacing }
        ZText {
            text: root.badgeText
            font.pixelSize: Type.caption
            font.weight: Type.semibold
            color: Colors.zavikSecondaryText
        }
        RuleBuilderIconButton {
            objectName: "removeWhitelist"
            Layout.preferredWidth: 30
            Layout.preferredHeight: 30
            symbol: "trash"
            help: root.removeHelp
            ink: Colors.zavikDanger
            onClicked: root.remove()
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
