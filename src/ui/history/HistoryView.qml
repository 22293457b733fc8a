import QtQuick
import Zavik.Ui

// The history page of the main window and the whole of the history panel.
FocusScope {
    StatusHistoryView {
        objectName: "statusHistory"
        anchors.fill: parent
        anchors.topMargin: 28
        focus: true
    }
}
