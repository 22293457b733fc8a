/*
 * Takes a snapshot of Qt's screens and answers placement and hit-test questions from it, without
 * asking Qt again. Focused and primary are indexes into the snapshot's own list.
 */
#include "app/sidebar_screens.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

std::optional<SidebarScreen> SidebarScreenList::forPlacement() const
{
    // An index outside the list is passed over like an absent one.
    for (const std::optional<qsizetype> &index : {focused, primary})
        if (index && *index >= 0 && *index < screens.size()) return screens.at(*index);
    if (screens.isEmpty()) return std::nullopt;
    return screens.first();
}

std::optional<SidebarScreen> SidebarScreenList::containing(const QPointF &point) const
{
    // Minimum edges inside, maximum edges outside.
    for (const SidebarScreen &screen : screens) {
        // With screens meeting at x = 1920, that point belongs to the right one only.
        const QRectF &frame = screen.geometry;
        if (point.x() >= frame.left() && point.x() < frame.right() && point.y() >= frame.top() &&
            point.y() < frame.bottom())
            return screen;
    }
    return std::nullopt;
}

SidebarScreenList SidebarScreenList::current()
{
    SidebarScreenList list;
    const QList<QScreen *> screens = QGuiApplication::screens();
    const QWindow *focus = QGuiApplication::focusWindow();
    for (const QScreen *screen : screens) {
        // The size before the append is the index this screen is about to get.
        if (focus && focus->screen() == screen) list.focused = list.screens.size();
        if (screen == QGuiApplication::primaryScreen()) list.primary = list.screens.size();
        list.screens.append({screen->name(), QRectF(screen->geometry()), QRectF(screen->availableGeometry())});
    }
    return list;
}

int sidebarScreenNumber(const QString &screenName)
{
    quint32 hash = 2166136261u;
    for (const char byte : screenName.toUtf8()) {
        // The cast stops a signed char from spreading its sign bit over the hash.
        hash ^= quint8(byte);
        hash *= 16777619u;
    }
    // Clearing the top bit keeps the result non-negative as an int.
    return int(hash & 0x7FFFFFFFu);
}
