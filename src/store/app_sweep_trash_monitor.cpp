#include "store/app_sweep_trash_monitor.h"

#include "cleanup/app_sweep_matcher.h"
#include "platform/mount_monitor.h"

AppSweepTrashMonitor::AppSweepTrashMonitor(AppSweepTrashMonitorDelegate &delegate, Surroundings surroundings,
                                           QObject *parent)
    : QObject(parent), m_delegate(delegate), m_surroundings(std::move(surroundings))
{
    if (!m_surroundings.makeTimer) m_surroundings.makeTimer = &StoreTimer::make;
    if (!m_surroundings.makeTrashMonitor)
        m_surroundings.makeTrashMonitor = [](TrashMonitor::OnTrashChanged onChange) {
            return std::make_unique<TrashMonitor>(std::move(onChange));
        };
}

AppSweepTrashMonitor::~AppSweepTrashMonitor()
{
    if (m_running) m_running->cancel();
}

void AppSweepTrashMonitor::start()
{
    if (m_monitor) return;
    // The Trash monitor reports on this thread, so the path goes straight to the wait.
    m_monitor = m_surroundings.makeTrashMonitor([this](const QString &path) { scheduleEventRefresh(path); });
    m_monitor->updateTrashRoots();
    // A volume brings or takes its own Trash; the roots that stay keep their watches.
    if (m_surroundings.mounts)
        connect(m_surroundings.mounts, &zavik::MountMonitor::mountsChanged, this,
                [this] { m_monitor->updateTrashRoots(); });
}

void AppSweepTrashMonitor::scheduleEventRefresh(const QString &changedPath)
{
    if (const std::optional<QString> application = AppSweepMatcher::appTrashPath(changedPath))
        m_pendingAppPaths.insert(*application);
    // Every event restarts the wait and ends what the last call still does: a burst makes one call.
    if (m_running) m_running->cancel();
    if (!m_timer) m_timer = m_surroundings.makeTimer();
    m_timer->start(eventDelay, [this] { callDelegate(); });
}

QSet<QString> AppSweepTrashMonitor::takePendingAppPaths()
{
    return std::exchange(m_pendingAppPaths, {});
}

void AppSweepTrashMonitor::callDelegate()
{
    const zavik::CancellationToken cancellation;
    m_running = cancellation;
    m_delegate.handleAppSweepTrashChange(cancellation);
}
