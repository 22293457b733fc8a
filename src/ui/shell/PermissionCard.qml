import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Zavik.Ui

// The file-access card of the permission step: granted, a check mark; not yet, the button that checks
// again. Linux has no settings page that grants the access, so there is no button to open one.
Item {
    id: root

    property bool isGranted: false
    property string title
    property string detail
    property string refreshTitle
    signal refresh()

    implicitHeight: row.implicitHeight + 32

    Rectangle {
        anchors.fill: parent
        radius: 15
        color: Colors.fade(Colors.zavikPanel, 0.74)
        border.width: 0.8
        border.color: Colors.fade(Colors.zavikPanelStroke, 0.58)
    }
    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 16
        spacing: 16

        Rectangle {
            Layout.preferredWidth: 44
            Layout.preferredHeight: 44
            radius: 11
            color: Colors.fade(Colors.zavikControlFill, 0.24)
            SymbolImage {
                anchors.centerIn: parent
                width: 24
                height: 24
                name: "internaldrive"
                color: Colors.primaryText
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            ZText {
                Layout.fillWidth: true
                text: root.title
                font.pixelSize: 14
                font.weight: Type.semibold
                wrapMode: Text.Wrap
            }
            ZText {
                Layout.fillWidth: true
                text: root.detail
                font.pixelSize: 12
                color: Colors.zavikSubtleText
                wrapMode: Text.Wrap
            }
        }
        SymbolImage {
            objectName: "grantedMark"
            visible: root.isGranted
            Layout.preferredWidth: 22
            Layout.preferredHeight: 22
            name: "checkmark.circle.fill"
            color: Colors.zavikAccent
        }
        T.AbstractButton {
            id: refreshButton
            objectName: "checkPermission"
            visible: !root.isGranted
            focusPolicy: Qt.StrongFocus
            implicitWidth: refreshLabel.implicitWidth + 16
            implicitHeight: 28
            Accessible.name: root.refreshTitle
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            onClicked: root.refresh()
            opacity: pressed ? 0.7 : 1
            contentItem: ZText {
                id: refreshLabel
                text: root.refreshTitle
                font.pixelSize: Type.callout
                font.weight: Type.semibold
                color: Colors.zavikAccentText
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle {
                radius: 7
                color: Colors.fade(Colors.zavikAccent, 0.15)
                FocusRing { cornerRadius: 7; visible: refreshButton.visualFocus }
            }
        }
    }
}
