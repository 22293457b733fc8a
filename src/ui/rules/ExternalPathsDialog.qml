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

    // Made once the window shows a request, not beforehand: laid out in the hidden window with no words yet,
    // its answers kept the width of empty buttons and their words ran into each other.
    Loader {
        anchors.fill: parent
        anchors.margins: 12
        focus: true
        active: window.visible && !!window.request
        sourceComponent: ExternalPathsPanel {
            focus: true
            request: window.request
            onAnswered: (allowed) => window.answer(allowed)
        }
    }
}
