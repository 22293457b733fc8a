import QtQuick
import Zavik.Ui

// The history panel: the history view on the night-sky background.
FocusScope {
    NightSkyBackground {
        surfaceOpacity: 0.3
    }

    HistoryView {
        objectName: "historyView"
        anchors.fill: parent
        focus: true
    }
}
