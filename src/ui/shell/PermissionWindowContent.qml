import QtQuick
import Zavik.Ui

// The permission window: the onboarding on the night-sky background, started at the step it is given.
Item {
    id: root

    property string step: "welcome"

    signal continueRequested()

    NightSkyBackground {
        surfaceOpacity: 0.3
    }

    ZavikPermissionOnboarding {
        anchors.fill: parent
        focus: true
        initialStep: root.step === "permission" ? OnboardingPresentation.Permission : OnboardingPresentation.Welcome
        onContinueRequested: root.continueRequested()
    }
}
