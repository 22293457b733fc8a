import QtQuick
import Zavik.Ui

// Background automation at a glance: the accent while it runs, muted while it is stopped.
Rectangle {
    property bool isRunning: false
    width: 5
    height: 5
    radius: 2.5
    color: isRunning ? Edge.accent : Edge.inkMuted
}
