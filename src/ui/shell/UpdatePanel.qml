import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Zavik.Ui

// The updater's own small window: the outcome of a check the user started, a download button while a
// newer version is offered, and Close. Return runs the offered download (else closes), Escape closes.
Rectangle {
    id: root

    required property UpdatePanelModel panel

    // The model makes its texts in the interface language when they are read; depending on the language
    // here reads them again after a change.
    readonly property int language: Store.appLanguage
    readonly property bool checking: panel.state === UpdatePanelModel.State.checking
    readonly property string symbol: {
        switch (panel.state) {
        case UpdatePanelModel.State.checking: return "arrow.triangle.2.circlepath"
        case UpdatePanelModel.State.newVersion: return "sparkles"
        case UpdatePanelModel.State.currentVersion: return "checkmark.circle.fill"
        default: return "exclamationmark.triangle.fill"
        }
    }
    readonly property color symbolColor: {
        switch (panel.state) {
        case UpdatePanelModel.State.checking: return Colors.zavikSecondaryText
        case UpdatePanelModel.State.error: return Colors.zavikWarning
        default: return Colors.zavikSuccess
        }
    }

    function defaultAction() {
        if (panel.canDownload)
            panel.download()
        else
            panel.close()
    }

    implicitWidth: 440
    implicitHeight: content.implicitHeight + 48
    color: Colors.zavikModalPanel
    focus: true
    Keys.onReturnPressed: defaultAction()
    Keys.onEnterPressed: defaultAction()
    Keys.onEscapePressed: panel.close()

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 24
        spacing: 18

        RowLayout {
            Layout.fillWidth: true
            spacing: 14

            Item {
                Layout.preferredWidth: 32
                Layout.preferredHeight: 32
                Layout.alignment: Qt.AlignTop
                SymbolImage {
                    id: stateSymbol
                    anchors.centerIn: parent
                    width: 28
                    height: 28
                    name: root.symbol
                    color: root.symbolColor
                    RotationAnimation on rotation {
                        // Only on screen: a running animation anywhere, even in the hidden panel window,
                        // keeps every window of the program redrawing frame after frame.
                        running: root.checking && root.Window.window !== null && root.Window.window.visible
                        from: 0
                        to: 360
                        duration: 1200
                        loops: Animation.Infinite
                        onRunningChanged: if (!running) stateSymbol.rotation = 0
                    }
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4
                ZText {
                    Layout.fillWidth: true
                    text: { root.language; return root.panel.title }
                    font.pixelSize: Type.title3
                    font.weight: Type.semibold
                    wrapMode: Text.Wrap
                }
                ZText {
                    objectName: "message"
                    Layout.fillWidth: true
                    // A path in an error stays whole on its line: no break after its slashes (word joiners).
                    text: { root.language; return root.panel.message.replace(/\//g, "/\u2060") }
                    color: Colors.zavikSecondaryText
                    wrapMode: Text.Wrap
                }
            }
        }

        Item { Layout.fillHeight: true }

        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 10
            PushButton {
                objectName: "close"
                text: { root.language; return root.panel.closeTitle }
                onClicked: root.panel.close()
            }
            PushButton {
                objectName: "download"
                visible: root.panel.canDownload
                prominent: true
                text: { root.language; return root.panel.downloadTitle }
                onClicked: root.panel.download()
            }
        }
    }
}
