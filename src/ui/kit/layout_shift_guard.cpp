#include "ui/kit/layout_shift_guard.h"

#include <QGuiApplication>
#include <QInputEvent>
#include <QQuickWindow>
#include <QStyleHints>

#include <chrono>
#include <utility>

namespace {

std::function<qint64()> &elapsedClock()
{
    static std::function<qint64()> clock = [] {
        using namespace std::chrono;
        return qint64(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    };
    return clock;
}

// The pointer's last event in the windows the guards lie in: the time stamped on it and when it was seen,
// so that a move between two events is timed on the events' clock too. Only the pointer's own events: a
// key's time may come from another clock than the pointer's (it does under QTest).
class PointerTimeline : public QObject {
public:
    static PointerTimeline &shared()
    {
        static PointerTimeline timeline;
        return timeline;
    }

    // Installing again only moves the filter to the front: a window is never watched twice.
    void watch(QQuickWindow *window)
    {
        if (window) window->installEventFilter(this);
    }

    // Now, on the events' clock; none before the first event.
    std::optional<qint64> now() const
    {
        if (!m_last) return std::nullopt;
        return m_last->stamped + (elapsedClock()() - m_last->seenAt);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
            m_last = Stamp{qint64(static_cast<QInputEvent *>(event)->timestamp()), elapsedClock()()};
            break;
        default:
            break;
        }
        return false;
    }

private:
    struct Stamp {
        qint64 stamped;
        qint64 seenAt;
    };
    std::optional<Stamp> m_last;
};

} // namespace

LayoutShiftGuard::LayoutShiftGuard(QQuickItem *parent) : QQuickItem(parent)
{
    setAcceptedMouseButtons(Qt::AllButtons);
}

void LayoutShiftGuard::setElapsedClock(std::function<qint64()> elapsed)
{
    elapsedClock() = std::move(elapsed);
}

bool LayoutShiftGuard::swallows(qint64 pressedAt) const
{
    // A press made before the move, and handled only after it, lands on what moved there all the same.
    return m_shiftedAt && pressedAt - *m_shiftedAt < QGuiApplication::styleHints()->mouseDoubleClickInterval();
}

void LayoutShiftGuard::componentComplete()
{
    QQuickItem::componentComplete();
    followAncestors();
    // Made where it is now: as new under a still pointer as one that moved there.
    noteShift();
}

void LayoutShiftGuard::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange) PointerTimeline::shared().watch(value.window);
}

void LayoutShiftGuard::mousePressEvent(QMouseEvent *event)
{
    // Taking the press also takes its release, so the control never sees the click.
    event->setAccepted(swallows(qint64(event->timestamp())));
}

void LayoutShiftGuard::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->setAccepted(swallows(qint64(event->timestamp())));
}

void LayoutShiftGuard::followAncestors()
{
    for (const QMetaObject::Connection &connection : std::exchange(m_followed, {}))
        disconnect(connection);
    for (QQuickItem *item = this; item; item = item->parentItem()) {
        for (const auto moved : {&QQuickItem::xChanged, &QQuickItem::yChanged, &QQuickItem::visibleChanged})
            m_followed.append(connect(item, moved, this, &LayoutShiftGuard::noteShift));
        m_followed.append(connect(item, &QQuickItem::parentChanged, this, [this] {
            followAncestors();
            noteShift();
        }));
    }
}

void LayoutShiftGuard::noteShift()
{
    if (const std::optional<qint64> now = PointerTimeline::shared().now()) m_shiftedAt = *now;
}
