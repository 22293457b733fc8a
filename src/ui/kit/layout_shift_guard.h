#pragma once

// A press on a control that has just moved under a pointer the user holds still is not aimed at it: the
// second click of a double click whose first one made a card above go, a click as the list scrolls on.
// Laid over a control that acts at once (deletes, removes, runs), the guard swallows a press that comes
// within the platform's double-click interval of the control moving or appearing where it is: itself or
// anything it lies in (a list scrolling, a row above going, a layout placing it anew, a panel showing).
// Any other press goes through to the control.

#include <QList>
#include <QMetaObject>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class LayoutShiftGuard : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit LayoutShiftGuard(QQuickItem *parent = nullptr);

    // Moves and presses are timed on the clock of the pointer's events (the times the windowing system
    // stamps on them, which a press carries from the moment it was made, however late it is handled),
    // carried on between two events by `elapsed`, a monotonic clock in milliseconds. View tests hand in a
    // stopped one, so that the times their events carry are the only clock.
    static void setElapsedClock(std::function<qint64()> elapsed);

    // Whether a press made at `pressedAt` (on the events' clock) would be swallowed.
    bool swallows(qint64 pressedAt) const;

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void followAncestors();
    void noteShift();

    QList<QMetaObject::Connection> m_followed;
    std::optional<qint64> m_shiftedAt;
};
