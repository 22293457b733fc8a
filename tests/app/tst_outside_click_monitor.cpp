// Raw button presses of the XInput extension read from native events, and what a press means to the panel
// that watches: wheel steps and presses inside are nothing, others are presses outside.

#include "app/outside_click_monitor.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

namespace {

// The number itself does not matter to the tests: it is handed to rawButtonPress as the opcode to
// expect, and the "another extension" row uses 132 to miss it by one.
constexpr std::uint8_t xinputOpcode = 131;

// Builds the event as the X server would send it. Events of XInput 2 share the response type
// XCB_GE_GENERIC, so extension and event_type have to tell them apart, and detail holds the button
// number. Fields left unset are zero.
xcb_input_raw_button_press_event_t rawEvent(std::uint8_t extension, std::uint16_t eventType, quint32 button)
{
    xcb_input_raw_button_press_event_t event{};
    event.response_type = XCB_GE_GENERIC;
    event.extension = extension;
    event.event_type = eventType;
    event.detail = button;
    return event;
}

} // namespace

// Lets std::optional travel through the QVariant behind QTest's columns and QFETCH. The macro must
// stand at global scope, so it comes after the unnamed namespace.
Q_DECLARE_METATYPE(std::optional<quint32>)

class TestOutsideClickMonitor : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsRawButtonPresses_data()
    {
        QTest::addColumn<QByteArray>("eventType");
        QTest::addColumn<int>("extension");
        QTest::addColumn<int>("xiEvent");
        QTest::addColumn<std::optional<quint32>>("button");
        QTest::newRow("left press") << QByteArray("xcb_generic_event_t") << int(xinputOpcode)
                                    << XCB_INPUT_RAW_BUTTON_PRESS << std::optional<quint32>(1);
        // Reading does not filter: a wheel step comes back as button 4 here, and it is press()
        // that ignores it later.
        QTest::newRow("wheel step") << QByteArray("xcb_generic_event_t") << int(xinputOpcode)
                                    << XCB_INPUT_RAW_BUTTON_PRESS << std::optional<quint32>(4);
        // Differs from the left press in event_type alone, so this field must be checked before
        // detail is taken for a press.
        QTest::newRow("release") << QByteArray("xcb_generic_event_t") << int(xinputOpcode)
                                 << XCB_INPUT_RAW_BUTTON_RELEASE << std::optional<quint32>();
        QTest::newRow("another extension") << QByteArray("xcb_generic_event_t") << int(xinputOpcode + 1)
                                           << XCB_INPUT_RAW_BUTTON_PRESS << std::optional<quint32>();
        // The bytes are those of a valid press; the name of the native event type alone must make
        // the reader refuse it.
        QTest::newRow("not an xcb event") << QByteArray("windows_generic_MSG") << int(xinputOpcode)
                                          << XCB_INPUT_RAW_BUTTON_PRESS << std::optional<quint32>();
    }
    void readsRawButtonPresses()
    {
        QFETCH(QByteArray, eventType);
        QFETCH(int, extension);
        QFETCH(int, xiEvent);
        QFETCH(std::optional<quint32>, button);
        // Rows that expect no button still carry button 1, so that they are refused for the field
        // under test and not for an empty detail.
        const xcb_input_raw_button_press_event_t event =
            rawEvent(std::uint8_t(extension), std::uint16_t(xiEvent), button.value_or(1));
        QCOMPARE(OutsideClickMonitor::rawButtonPress(eventType, &event, xinputOpcode), button);
        // An ordinary core event is no raw press either.
        xcb_button_press_event_t core{};
        // A core press has its own response type, not XCB_GE_GENERIC, so the layout of a raw event
        // does not apply to it.
        core.response_type = XCB_BUTTON_PRESS;
        core.detail = 1;
        QCOMPARE(OutsideClickMonitor::rawButtonPress("xcb_generic_event_t", &core, xinputOpcode),
                 std::optional<quint32>());
    }

    void pressesOutsideOnly_data()
    {
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<quint32>("button");
        QTest::addColumn<bool>("outside");
        // The watched area in the test is 100 by 100 at the origin: (500, 500) lies outside and
        // (20, 20) inside. The u suffix matters, as the value's type must match the quint32
        // column.
        QTest::newRow("left, outside") << QPoint(500, 500) << 1u << true;
        QTest::newRow("middle, outside") << QPoint(500, 500) << 2u << true;
        QTest::newRow("back button, outside") << QPoint(500, 500) << 8u << true;
        // X reports wheel steps as presses of buttons 4 to 7, while 8 is a real button again. A
        // plain limit such as "above 3 is the wheel" would fail the back button's row.
        QTest::newRow("wheel, outside") << QPoint(500, 500) << 5u << false;
        QTest::newRow("left, inside") << QPoint(20, 20) << 1u << false;
    }
    void pressesOutsideOnly()
    {
        QFETCH(QPoint, pointer);
        QFETCH(quint32, button);
        QFETCH(bool, outside);
        // The pointer's position comes from this function, so each row can place it without moving
        // a real cursor.
        OutsideClickMonitor monitor([pointer] { return pointer; });
        QSignalSpy pressed(&monitor, &OutsideClickMonitor::pressedOutside);
        // Offscreen there is no X server to select on: the watch says so, yet the test still applies.
        QVERIFY(!monitor.watch([](QPoint point) { return QRect(0, 0, 100, 100).contains(point); }));
        monitor.press(button);
        QCOMPARE(pressed.size(), outside ? 1 : 0);
        // Stopped, nothing counts.
        monitor.stop();
        // For the rows at (500, 500) this left press would have raised the count by one had the
        // monitor still been watching.
        monitor.press(1);
        QCOMPARE(pressed.size(), outside ? 1 : 0);
    }
};

QTEST_MAIN(TestOutsideClickMonitor)
#include "tst_outside_click_monitor.moc"
