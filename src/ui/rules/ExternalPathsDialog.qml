import QtQuick
import QtQuick.Window
import Zavik.Ui

// The confirmation of outside paths as a window of its own, above whatever window is up (or none),
// shown while the store holds a request; requests after it wait their turn in the store.
Window {
    id: window

    readonly property var request: Store.pendingExternalPathConfirmation

    function answer(allowed) {
        if (window.request) Store.answerExternalPathConfirmation(window.request.id, allowed)
    }

    visible: !!window.request
    modality: Qt.ApplicationModal
    flags: Qt.Dialog
    title: window.request ? window.request.message : ""
    width: 640
    height: 440
    minimumWidth: 360
    minimumHeight: 280
    color: Colors.zavikBackgroundBase

    // Closing the window is no consent.
    onClosing: (close) => window.answer(false)
    onRequestChanged: if (window.request) { raise(); requestActivate() }

    ExternalPathsPanel {
        anchors.fill: parent
        anchors.margins: 12
        focus: true
        request: window.request
        onAnswered: (allowed) => window.answer(allowed)
    }
}
