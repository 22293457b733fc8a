import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Zavik.Ui

// One leftover of the application-sweep panel: tick, name, full path, for a name-only match a warning
// line with its kind, and its size. A click anywhere on the row, or Space, flips the tick.
T.AbstractButton {
    id: row

    required property string itemID
    required property string name
    required property string path
    required property string sizeText
    required property bool isLow
    required property string warning
    property bool isSelected: false
    signal toggled()

    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.CheckBox
    Accessible.name: row.name
    Accessible.checked: row.isSelected
    Keys.onSpacePressed: row.toggled()
    onClicked: row.toggled()
    implicitHeight: content.implicitHeight + 14

    contentItem: Item {}
    background: Item {
        FocusRing {
            cornerRadius: 6
            visible: row.visualFocus
        }
    }

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.topMargin: 7
        anchors.bottomMargin: 7
        spacing: 8

        SymbolImage {
            objectName: "tick"
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 1
            Layout.preferredWidth: 16
            Layout.preferredHeight: 16
            name: row.isSelected ? "checkmark.square.fill" : "square"
            color: row.isSelected ? Colors.zavikAccent : Colors.zavikSubtleText
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: 3
            ZText {
                Layout.fillWidth: true
                text: row.name
                font.pixelSize: 12
                font.weight: Type.semibold
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            ZText {
                objectName: "path"
                Layout.fillWidth: true
                text: row.path
                font.pixelSize: 10
                font.weight: Type.medium
                font.family: "monospace"
                color: Colors.zavikSubtleText
                elide: Text.ElideMiddle
                maximumLineCount: 1
            }
            RowLayout {
                objectName: "warning"
                Layout.fillWidth: true
                visible: row.isLow
                spacing: 4
                SymbolImage {
                    Layout.preferredWidth: 11
                    Layout.preferredHeight: 11
                    name: "exclamationmark.triangle"
                    color: Colors.zavikWarning
                }
                // Two lines where one does not hold it: cut short, the warning would lose its point.
                ZText {
                    Layout.fillWidth: true
                    text: row.warning
                    font.pixelSize: 10
                    font.weight: Type.semibold
                    color: Colors.zavikWarning
                    wrapMode: Text.WordWrap
                    maximumLineCount: 2
                }
            }
        }
        ZText {
            objectName: "size"
            Layout.alignment: Qt.AlignTop
            Layout.leftMargin: 8
            Layout.minimumWidth: Math.max(48, implicitWidth)
            text: row.sizeText
            font.pixelSize: 11
            font.weight: Type.semibold
            color: Colors.zavikSubtleText
            horizontalAlignment: Text.AlignRight
        }
    }

    Rectangle {
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 28
        height: 1
        color: Colors.fade(Colors.zavikPanelStroke, 0.36)
    }
}
