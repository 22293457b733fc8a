import QtQuick
import QtQuick.Layouts
import Zavik.Ui

// One setting: symbol, title, a detail line and the caller's control at the trailing edge, at least 16
// apart from the text. The detail wraps as far as it needs: a German or Japanese line cut after two
// lines would lose its point.
Item {
    id: root

    property string title
    property string detail
    property string systemImage
    default property alias trailing: trailingHolder.data

    implicitHeight: Math.max(62, row.implicitHeight + 14)
    Layout.fillWidth: true

    RowLayout {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 14

        Item {
            Layout.preferredWidth: 30
            Layout.preferredHeight: 30
            Layout.alignment: Qt.AlignVCenter
            SymbolImage {
                anchors.centerIn: parent
                width: 17
                height: 17
                name: root.systemImage
                color: Colors.zavikSecondaryText
            }
        }
        // A plain column, not a layout: its texts wrap to the width the row gives it, and the height that
        // follows reaches the row once, after the row is laid out. Inside a layout of its own, a new language
        // re-wrapping title and detail in one pass made the row lay itself out more often than it may.
        Column {
            Layout.fillWidth: true
            // The texts take what the symbol and the control leave, whatever the length of their lines.
            Layout.preferredWidth: 0
            Layout.alignment: Qt.AlignVCenter
            spacing: 4
            ZText {
                objectName: "settingTitle"
                width: parent.width
                text: root.title
                font.pixelSize: 15
                font.weight: Type.semibold
                wrapMode: Text.Wrap
            }
            // Read out as well as shown: the detail can be all a setting says (the sync code, a sync's state).
            ZText {
                width: parent.width
                visible: text.length > 0
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                text: root.detail
                font.pixelSize: Type.caption
                color: Colors.zavikSubtleText
                wrapMode: Text.Wrap
            }
        }
        Item {
            Layout.preferredWidth: 16 - row.spacing
        }
        Item {
            id: trailingHolder
            Layout.alignment: Qt.AlignVCenter
            implicitWidth: childrenRect.width
            implicitHeight: childrenRect.height
        }
    }
}
