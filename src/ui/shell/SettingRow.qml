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
        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 4
            ZText {
                Layout.fillWidth: true
                text: root.title
                font.pixelSize: 15
                font.weight: Type.semibold
                wrapMode: Text.Wrap
            }
            ZText {
                Layout.fillWidth: true
                visible: text.length > 0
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
