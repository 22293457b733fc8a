import QtQuick
import Zavik.Ui

// The permission window: the onboarding on the night-sky background, started at the step it is given.
Item {
    id: root

    property string step: "welcome"
    property bool hasFullDiskAccess: false

    signal openSettingsRequested()
    signal refreshAccessRequested()
    signal continueRequested()

    NightSkyBackground {
        surfaceOpacity: 0.3
    }

    ZavikPermissionOnboarding {
        anchors.fill: parent
        focus: true
        step: root.step
        hasFullDiskAccess: root.hasFullDiskAccess
        onOpenSettingsRequested: root.openSettingsRequested()
        onRefreshAccessRequested: root.refreshAccessRequested()
        onContinueRequested: root.continueRequested()
    }
}
