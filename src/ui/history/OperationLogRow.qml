import QtQuick
import QtQuick.Layouts
import Zavik.Ui

// One log of the history table: status symbol, destination and details, status label, time and date.
// Read-only; paths, errors and script output are shown as plain text.
Item {
    id: row

    required property string symbol
    required property string symbolColor
    required property string statusTitle
    required property string statusColor
    required property string destinationPath
    required property string metadataText
    required property string metadataColor
    required property string time
    required property string date
    property bool showsSeparator: true
    // The status column: 72 wide, or as wide as the longest status label of the language.
    property real statusWidth: 72

    implicitHeight: content.implicitHeight + 24
    activeFocusOnTab: true
    Accessible.role: Accessible.ListItem
    Accessible.name: destinationPath
    Accessible.description: metadataText

    FocusRing {
        cornerRadius: 6
        anchors.margins: 2
        visible: row.activeFocus
    }

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.topMargin: 12
        anchors.bottomMargin: 12
        spacing: 12

        Item {
            Layout.preferredWidth: 18
            Layout.preferredHeight: 14
            SymbolImage {
                objectName: "statusIcon"
                anchors.centerIn: parent
                width: 14
                height: 14
                name: row.symbol
                color: Colors[row.symbolColor]
            }
        }
        Column {
            Layout.fillWidth: true
            spacing: 4
            ZText {
                width: parent.width
                text: row.destinationPath
                font.pixelSize: 12
                font.family: "monospace"
                elide: Text.ElideMiddle
            }
            ZText {
                objectName: "metadata"
                width: parent.width
                visible: row.metadataText.length > 0
                text: row.metadataText
                font.pixelSize: 10
                font.weight: Type.medium
                color: Colors[row.metadataColor]
                elide: Text.ElideRight
            }
        }
        ZText {
            objectName: "statusText"
            Layout.preferredWidth: row.statusWidth
            text: row.statusTitle
            font.pixelSize: 11
            font.weight: Type.medium
            color: Colors[row.statusColor]
        }
        Column {
            Layout.preferredWidth: 92
            spacing: 2
            ZText {
                width: parent.width
                horizontalAlignment: Text.AlignRight
                text: row.time
                font.pixelSize: 11
                font.family: "monospace"
                color: Colors.zavikSecondaryText
            }
            ZText {
                width: parent.width
                horizontalAlignment: Text.AlignRight
                text: row.date
                font.pixelSize: 10
                font.family: "monospace"
                color: Colors.zavikSecondaryText
            }
        }
    }

    Rectangle {
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 46
        height: 0.5
        visible: row.showsSeparator
        color: Colors.zavikHairline
    }
}
