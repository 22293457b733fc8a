#include "platform/mount_monitor.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

namespace zavik {

MountMonitor::MountMonitor(QObject *parent)
    : QObject(parent), m_table(::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC))
{
    if (m_table.fd < 0) return;
    // The flag stays raised until the table is read again from its start.
    readTable();
    m_notifier = std::make_unique<QSocketNotifier>(m_table.fd, QSocketNotifier::Exception);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] {
        readTable();
        Q_EMIT mountsChanged();
    });
}

MountMonitor::~MountMonitor() = default;

void MountMonitor::readTable()
{
    char buffer[16384];
    ::lseek(m_table.fd, 0, SEEK_SET);
    while (::read(m_table.fd, buffer, sizeof buffer) > 0) {
    }
}

} // namespace zavik
