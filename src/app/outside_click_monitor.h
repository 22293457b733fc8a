#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPoint>

#include <cstdint>
#include <functional>
#include <optional>

// Presses anywhere on the X11 screen, in other programs too, for a floating panel that closes when the user
// clicks elsewhere. XInput2 raw button presses are selected on the root window of Qt's own connection and read
// by a native event filter while watching. Raw events carry no position, so the pointer is read when one comes;
// wheel steps (buttons 4 to 7) are not presses. Without X11 (Wayland, offscreen) `watch` reports false and
// nothing is seen.
class OutsideClickMonitor : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT

public:
    // Whether a point on the screen belongs to what the press must leave alone.
    using IsInside = std::function<bool(QPoint)>;
    using Pointer = std::function<QPoint()>;

    explicit OutsideClickMonitor(QObject *parent = nullptr);
    // `pointer` replaces the server's pointer position (tests).
    explicit OutsideClickMonitor(Pointer pointer, QObject *parent = nullptr);
    ~OutsideClickMonitor() override;

    // Starts reporting presses outside `isInside`; a second call only replaces the test. False when no X11
    // server with XInput2 is there; `press` still follows the test then.
    bool watch(IsInside isInside);
    // Stops; the filter leaves the application and the selection is cleared.
    void stop();
    bool isWatching() const { return m_isWatching; }

    // The button of a raw button press of the XInput extension with `xinputOpcode`, or none for any other
    // native event.
    static std::optional<quint32> rawButtonPress(const QByteArray &eventType, const void *message,
                                                 std::uint8_t xinputOpcode);
    // One press of `button` (as the X server numbers them), measured against the test `watch` was given.
    void press(quint32 button);

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

Q_SIGNALS:
    // `button` as the X server numbers them: 1 left, 2 middle, 3 right.
    void pressedOutside(quint32 button);

private:
    bool selectRawButtonPresses(bool on);

    Pointer m_pointer;
    IsInside m_isInside;
    std::optional<std::uint8_t> m_xinputOpcode;
    bool m_isWatching = false;
    bool m_isFilterInstalled = false;
};
