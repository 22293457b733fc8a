import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Zavik.Ui

// The card after a run, an undo or a redo: what was done, the run's snapshot, undo and close. It holds no
// timer: the store decides when a toast exists, and holds it while the pointer is over the card. Both
// buttons hand back the id the card shows.
Item {
    id: root

    // The toast's values (symbol, title, snapshotLine, undoText, undoHelp, closeHelp, accessibleName); an
    // empty snapshot line or undo text leaves that part out.
    property var toast: ({})
    readonly property alias hovered: pointer.hovered
    signal undo()
    signal dismiss()

    implicitWidth: 520
    implicitHeight: row.implicitHeight + 24
    // The height of a card that shows both lines, whatever this one shows: read from the fonts alone, so a
    // page that keeps clear of the card keeps still when a toast arrives with other texts.
    readonly property real fullHeight: Math.max(26, titleMetrics.height + 3 + snapshotMetrics.height) + 24
    Accessible.role: Accessible.AlertMessage
    Accessible.name: toast.accessibleName || ""

    HoverHandler { id: pointer }
    FontMetrics { id: titleMetrics; font: title.font }
    FontMetrics { id: snapshotMetrics; font: snapshot.font }
    SurfacePanel {
        anchors.fill: parent
        cornerRadius: 18
        fill: Colors.zavikPanel
    }
    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 15
        anchors.rightMargin: 12
        anchors.topMargin: 12
        anchors.bottomMargin: 12
        spacing: 14

        Item {
            Layout.preferredWidth: 18
            Layout.preferredHeight: 18
            SymbolImage {
                anchors.centerIn: parent
                width: 16
                height: 16
                name: root.toast.symbol || "checkmark"
                color: Colors.zavikAccent
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 3
            ZText {
                id: title
                objectName: "toastTitle"
                Layout.fillWidth: true
                text: root.toast.title || ""
                font.pixelSize: 13
                font.weight: Type.semibold
                elide: Text.ElideRight
                maximumLineCount: 1
                Accessible.ignored: true
            }
            ZText {
                id: snapshot
                objectName: "toastSnapshot"
                Layout.fillWidth: true
                visible: text.length > 0
                text: root.toast.snapshotLine || ""
                font.pixelSize: 11
                font.weight: Type.medium
                color: Colors.zavikSubtleText
                elide: Text.ElideRight
                maximumLineCount: 1
                Accessible.ignored: true
            }
        }
        Item { Layout.minimumWidth: 18 - row.spacing; Layout.preferredWidth: 18 - row.spacing }
        T.AbstractButton {
            id: undoButton
            objectName: "toastUndo"
            visible: (root.toast.undoText || "").length > 0
            implicitWidth: undoRow.implicitWidth + 8
            implicitHeight: 26
            focusPolicy: Qt.StrongFocus
            hoverEnabled: true
            Accessible.name: root.toast.undoText || ""
            ToolTip.visible: hovered
            ToolTip.text: root.toast.undoHelp || ""
            ToolTip.delay: 600
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            onClicked: root.undo()
            opacity: pressed ? 0.7 : 1
            contentItem: Item {
                Row {
                    id: undoRow
                    anchors.centerIn: parent
                    spacing: 5
                    SymbolImage {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 13
                        height: 13
                        name: "arrow.uturn.backward"
                        color: Colors.zavikAccent
                    }
                    ZText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.toast.undoText || ""
                        font.pixelSize: 12
                        font.weight: Type.semibold
                        color: Colors.zavikAccent
                    }
                }
            }
            background: Item {
                FocusRing { cornerRadius: 6; visible: undoButton.visualFocus }
            }
        }
        T.AbstractButton {
            id: closeButton
            objectName: "toastDismiss"
            Layout.preferredWidth: 22
            Layout.preferredHeight: 22
            focusPolicy: Qt.StrongFocus
            hoverEnabled: true
            Accessible.name: root.toast.closeHelp || ""
            ToolTip.visible: hovered
            ToolTip.text: root.toast.closeHelp || ""
            ToolTip.delay: 600
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            onClicked: root.dismiss()
            opacity: pressed ? 0.7 : 1
            contentItem: Item {
                SymbolImage {
                    anchors.centerIn: parent
                    width: 11
                    height: 11
                    name: "xmark"
                    color: Colors.zavikFaintText
                }
            }
            background: Item {
                FocusRing { cornerRadius: 6; visible: closeButton.visualFocus }
            }
        }
    }
}
