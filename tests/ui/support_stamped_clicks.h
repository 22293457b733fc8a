#pragma once

#include <QCoreApplication>
#include <QQuickItem>
#include <QTest>
#include <QWindow>

#include <algorithm>

// Pointer events as the windowing system reports them, each stamped with a time the test chooses on the
// events' own clock (milliseconds): a double click, or a press made before the view moved and handled after
// it. QTest's own clicks come later on that clock, as it keeps them half a second apart.

// A time after every pointer event sent so far.
inline int nextPointerTime()
{
    return QTest::lastMouseTimestamp + 1000;
}

inline void stampedPointerEvent(QWindow &window, QPointF point, QEvent::Type type, int at)
{
    const bool down = type == QEvent::MouseButtonPress;
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    qt_handleMouseEvent(&window, point, window.mapToGlobal(point), down ? Qt::LeftButton : Qt::NoButton, button, type,
                        {}, at);
    QTest::lastMouseTimestamp = std::max(QTest::lastMouseTimestamp, at + 1000);
    QCoreApplication::processEvents();
}

// Press at `at`, release 40 ms later.
inline void stampedClick(QWindow &window, QPointF point, int at)
{
    stampedPointerEvent(window, point, QEvent::MouseButtonPress, at);
    stampedPointerEvent(window, point, QEvent::MouseButtonRelease, at + 40);
}

// Whether the point of the window lies on the shown item.
inline bool liesOn(const QQuickItem *item, QPointF scenePoint)
{
    return item && item->isVisible() && item->contains(item->mapFromScene(scenePoint));
}
