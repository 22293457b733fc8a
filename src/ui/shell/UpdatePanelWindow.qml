import QtQuick
import QtQuick.Window
import Zavik.Ui

// The updater's panel as a small window of its own, up while the updater has something to show.
Window {
    id: window

    required property UpdatePanelModel panel

    visible: window.panel.visible
    flags: Qt.Dialog
    title: window.panel.title
    width: content.implicitWidth
    height: content.implicitHeight
    minimumWidth: content.implicitWidth
    minimumHeight: content.implicitHeight
    color: Colors.zavikModalPanel

    // Closing the window is the panel's Close.
    onClosing: (close) => window.panel.close()
    onVisibleChanged: if (window.visible) { raise(); requestActivate() }

    UpdatePanel {
        id: content
        anchors.fill: parent
        panel: window.panel
    }
}
