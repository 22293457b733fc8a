#pragma once

// What launch and termination ask of the status item's controller, in the order they ask it. The tray
// controller is the real one; the launch sequence is checked against a recording stand-in.
class StatusItemLifecycle {
public:
    virtual ~StatusItemLifecycle() = default;

    // Creates the item when the store keeps it visible, else removes it.
    virtual void syncStatusItemVisibility() = 0;
    // Follows the background automation's state; installs once.
    virtual void installAutomationStateObserver() = 0;
    // Shows the open icon and blinks it while background automation runs.
    virtual void restartBlinkTimer() = 0;
    // The termination path: panel, timer, observer and item all go.
    virtual void stop() = 0;
};
