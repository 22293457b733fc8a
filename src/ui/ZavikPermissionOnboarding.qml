import QtQuick
import Zavik.Ui

// The first-run onboarding: welcome, permission, folders, completion. Its steps fill it.
Item {
    property string step: "welcome"
    property bool hasFullDiskAccess: false

    signal openSettingsRequested()
    signal refreshAccessRequested()
    signal continueRequested()
}
