/*
 * Translates inotify masks into flag words and merges events that hit the same path. add() fills
 * the report list and the path-to-position index together and starts the deadline; takeDue()
 * empties all three, so the next add() opens a new round.
 */
#include "platform/event_coalescer.h"

#include "platform/file_event_flags.h"

#include <sys/inotify.h>

namespace zavik {

quint32 FileEventFlag::fromInotifyMask(quint32 mask)
{
    quint32 flags = 0;
    if (mask & IN_CREATE) flags |= itemCreated;
    if (mask & (IN_MOVED_FROM | IN_MOVED_TO)) flags |= itemRenamed;
    if (mask & IN_DELETE) flags |= itemRemoved;
    if (mask & (IN_MODIFY | IN_CLOSE_WRITE)) flags |= itemModified;
    if (mask & IN_ATTRIB) flags |= itemInodeMetaMod;
    if (mask & IN_Q_OVERFLOW) flags |= kernelDropped;
    // Exactly one of the two kind bits is set, so a bare IN_Q_OVERFLOW gives kernelDropped |
    // itemIsFile, 0x10004.
    flags |= (mask & IN_ISDIR) ? itemIsDir : itemIsFile;
    return flags;
}

void EventCoalescer::add(const QString &path, quint32 flags, Clock::time_point now, const QString &previousPath)
{
    // Later events leave the deadline alone: with 100 ms latency, events at 0 and 90 are both due
    // at 100.
    if (!m_deadline) m_deadline = now + m_latency;
    const auto found = m_indexByPath.constFind(path);
    if (found != m_indexByPath.cend()) {
        FileEventReport &report = m_reports[*found];
        report.flags |= flags;
        if (!previousPath.isEmpty()) report.previousPath = previousPath;
        return;
    }
    m_indexByPath.insert(path, m_reports.size());
    m_reports.append({path, flags, previousPath});
}

std::optional<EventCoalescer::Clock::time_point> EventCoalescer::deadline() const
{
    return m_deadline;
}

QList<FileEventReport> EventCoalescer::takeDue(Clock::time_point now)
{
    if (!m_deadline || now < *m_deadline) return {};
    m_deadline.reset();
    m_indexByPath.clear();
    return std::exchange(m_reports, {});
}

} // namespace zavik
