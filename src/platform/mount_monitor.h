#pragma once

#include "platform/owned_descriptor.h"

#include <QObject>

#include <memory>

class QSocketNotifier;

namespace zavik {

// Tells when a file system is mounted or unmounted in the process's mount namespace: the kernel flags the
// mount table as changed (an exceptional condition on /proc/self/mountinfo) and the table is read again.
// Lives on a thread with an event loop.
class MountMonitor : public QObject {
    Q_OBJECT
public:
    explicit MountMonitor(QObject *parent = nullptr);
    ~MountMonitor() override;

    // False when the mount table could not be opened: then no change is ever told.
    bool isWatching() const { return m_notifier != nullptr; }

Q_SIGNALS:
    void mountsChanged();

private:
    void readTable();

    OwnedDescriptor m_table;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace zavik
