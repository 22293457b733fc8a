import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavik.Ui

// The question asked before a command from another program acts on folders outside the watched ones.
// Every path is listed as plain text and scrolls by keyboard; Cancel has the focus and answers Enter
// and Escape, so nothing outside is touched without a deliberate choice of Allow.
FocusScope {
    id: root

    // Store.pendingExternalPathConfirmation: message, explanation, paths, allowTitle, cancelTitle.
    property var request
    signal answered(bool allowed)

    implicitWidth: 600
    implicitHeight: 400

    // Each new request starts again from Cancel.
    onRequestChanged: cancelButton.forceActiveFocus()
    Keys.onReturnPressed: root.answered(false)
    Keys.onEscapePressed: root.answered(false)
    Keys.onEnterPressed: root.answered(false)

    SurfacePanel {
        anchors.fill: parent
        fill: Colors.zavikModalPanel
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 20
        spacing: 12

        // The question wraps rather than elides: it is what the user answers.
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            SymbolImage {
                Layout.preferredWidth: 22
                Layout.preferredHeight: 22
                Layout.alignment: Qt.AlignTop
                name: "exclamationmark.triangle"
                color: Colors.zavikWarning
            }
            ZText {
                Layout.fillWidth: true
                text: root.request ? root.request.message : ""
                font.pixelSize: 18
                font.weight: Type.semibold
                wrapMode: Text.Wrap
            }
        }
        ZText {
            Layout.fillWidth: true
            text: root.request ? root.request.explanation : ""
            color: Colors.zavikSecondaryText
            wrapMode: Text.Wrap
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            radius: 10
            color: Colors.zavikInsetPanel
            border.color: Colors.zavikPanelStroke

            Flickable {
                id: list
                objectName: "paths"
                readonly property int count: pathRepeater.count
                readonly property real step: 24

                function scrollBy(delta) {
                    contentY = Math.max(0, Math.min(contentHeight - height, contentY + delta))
                }

                anchors.fill: parent
                anchors.margins: 8
                clip: true
                contentHeight: column.implicitHeight
                boundsBehavior: Flickable.StopAtBounds
                activeFocusOnTab: true
                Accessible.role: Accessible.List
                Accessible.name: root.request ? root.request.explanation : ""
                Keys.onUpPressed: scrollBy(-step)
                Keys.onDownPressed: scrollBy(step)
                Keys.onPressed: (event) => {
                    if (event.key === Qt.Key_PageUp) scrollBy(-height)
                    else if (event.key === Qt.Key_PageDown) scrollBy(height)
                    else if (event.key === Qt.Key_Home) scrollBy(-contentHeight)
                    else if (event.key === Qt.Key_End) scrollBy(contentHeight)
                    else return
                    event.accepted = true
                }

                Column {
                    id: column
                    width: list.width - 10
                    Repeater {
                        id: pathRepeater
                        model: root.request ? root.request.paths : []
                        delegate: ZText {
                            required property string modelData
                            width: column.width
                            // Read out one by one: the paths are what the user allows.
                            Accessible.role: Accessible.ListItem
                            Accessible.name: modelData
                            text: modelData
                            wrapMode: Text.WrapAnywhere
                            topPadding: 3
                            bottomPadding: 3
                        }
                    }
                }
                ScrollBar.vertical: OverlayScrollBar {}
            }
            FocusRing {
                cornerRadius: 10
                visible: list.activeFocus
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            Item { Layout.fillWidth: true }
            NeutralActionPill {
                id: cancelButton
                objectName: "cancel"
                text: root.request ? root.request.cancelTitle : ""
                focus: true
                onClicked: root.answered(false)
            }
            NeutralActionPill {
                objectName: "allow"
                text: root.request ? root.request.allowTitle : ""
                onClicked: root.answered(true)
            }
        }
    }
}
