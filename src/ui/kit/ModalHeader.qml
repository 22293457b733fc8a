import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavik.Ui

// The header row of a modal panel: symbol, title, optional subtitle and a close button. The close
// button stays out of the Tab chain; Escape closes too.
Item {
    id: root

    property string title
    property string subtitle
    property string systemImage
    property string closeHelp
    // A long subtitle wraps onto further lines instead of being cut.
    property bool subtitleWraps: false
    signal close()

    implicitHeight: Math.max(38, row.implicitHeight)
    implicitWidth: row.implicitWidth

    Shortcut {
        sequences: [StandardKey.Cancel]
        enabled: root.visible && root.enabled
        onActivated: root.close()
    }

    RowLayout {
        id: row
        anchors.fill: parent
        spacing: 12

        Item {
            Layout.preferredWidth: 38
            Layout.preferredHeight: 38
            Layout.alignment: Qt.AlignVCenter
            SymbolImage {
                anchors.centerIn: parent
                width: 20
                height: 20
                name: root.systemImage
                color: Colors.zavikSecondaryText
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 3
            ZText {
                Layout.fillWidth: true
                text: root.title
                font.pixelSize: 18
                font.weight: Type.semibold
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            ZText {
                Layout.fillWidth: true
                visible: root.subtitle.length > 0
                text: root.subtitle
                font.pixelSize: Type.caption
                font.weight: Type.medium
                color: Colors.zavikSubtleText
                elide: root.subtitleWraps ? Text.ElideNone : Text.ElideRight
                wrapMode: root.subtitleWraps ? Text.Wrap : Text.NoWrap
                maximumLineCount: root.subtitleWraps ? 3 : 1
            }
        }
        Item {
            Layout.minimumWidth: 16
            Layout.preferredWidth: 16
        }
        AbstractButton {
            id: closeButton
            objectName: "closeButton"
            Layout.preferredWidth: 30
            Layout.preferredHeight: 30
            Layout.alignment: Qt.AlignVCenter
            focusPolicy: Qt.NoFocus
            Accessible.name: root.closeHelp
            ToolTip.visible: hovered && root.closeHelp.length > 0
            ToolTip.text: root.closeHelp
            ToolTip.delay: 600
            onClicked: root.close()
            background: Rectangle {
                radius: 8
                color: closeButton.pressed ? Colors.fade(Colors.zavikControlFill, 0.8) : "transparent"
            }
            contentItem: Item {
                SymbolImage {
                    anchors.centerIn: parent
                    width: 12
                    height: 12
                    name: "xmark"
                    color: Colors.zavikSubtleText
                }
            }
        }
    }
}
