import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Zavik.Ui

// The frameless main window's own title strip: close, minimise and maximise at the leading edge, and
// the strip itself moves the window. It draws no bar: the content reaches the top edge beneath it.
Item {
    id: root

    property var texts: ({})
    readonly property bool maximized: Window.window ? Window.window.visibility === Window.Maximized : false

    implicitHeight: 38

    DragHandler {
        target: null
        grabPermissions: PointerHandler.CanTakeOverFromAnything
        onActiveChanged: if (active && Window.window) Window.window.startSystemMove()
    }
    TapHandler {
        acceptedButtons: Qt.LeftButton
        onDoubleTapped: root.toggleMaximized()
    }

    function toggleMaximized() {
        const window = Window.window
        if (!window) return
        if (window.visibility === Window.Maximized) window.showNormal()
        else window.showMaximized()
    }

    Row {
        anchors.left: parent.left
        anchors.leftMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8

        Repeater {
            model: [
                { name: "windowClose", help: root.texts.close, ink: "#ff5f57", symbol: "xmark" },
                { name: "windowMinimize", help: root.texts.minimize, ink: "#febc2e", symbol: "minus" },
                { name: "windowMaximize", help: root.maximized ? root.texts.restore : root.texts.maximize,
                  ink: "#28c840", symbol: "arrow.up.left.and.arrow.down.right" }
            ]
            T.AbstractButton {
                id: control
                required property var modelData
                required property int index
                objectName: modelData.name
                width: 13
                height: 13
                focusPolicy: Qt.NoFocus
                hoverEnabled: true
                Accessible.name: modelData.help || ""
                ToolTip.visible: hovered && (modelData.help || "").length > 0
                ToolTip.text: modelData.help || ""
                ToolTip.delay: 600
                onClicked: {
                    const window = Window.window
                    if (!window) return
                    if (index === 0) window.close()
                    else if (index === 1) window.showMinimized()
                    else root.toggleMaximized()
                }
                background: Rectangle {
                    radius: width / 2
                    color: control.modelData.ink
                    opacity: control.pressed ? 0.7 : 1
                    border.width: 0.5
                    border.color: Qt.rgba(0, 0, 0, 0.18)
                    SymbolImage {
                        anchors.centerIn: parent
                        width: 9
                        height: 9
                        name: control.modelData.symbol
                        color: Qt.rgba(0, 0, 0, 0.55)
                    }
                }
            }
        }
    }
}
