#pragma once

#include "model/cancellation_token.h"
#include "scanning/trash_monitor.h"
#include "store/store_timer.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace zavik {
class MountMonitor;
}

// What the monitor asks of its owner once the Trash has been quiet, on the owner's thread.
class AppSweepTrashMonitorDelegate {
public:
    // Looks at the applications that arrived and rescans the Trash; the token is cancelled by the next event.
    virtual QFuture<void> handleAppSweepTrashChange(const zavik::CancellationToken &cancellation) = 0;

protected:
    ~AppSweepTrashMonitorDelegate() = default;
};

// Watches every Trash for launchers and AppImages arriving, follows mounts so that a volume's Trash is
// watched while it is there, and calls its delegate once the Trash has been quiet for `eventDelay`.
// Lives on its owner's thread.
class AppSweepTrashMonitor : public QObject {
    Q_OBJECT
public:
    using TrashMonitorFactory = std::function<std::unique_ptr<TrashMonitor>(TrashMonitor::OnTrashChanged)>;
    struct Surroundings {
        StoreTimerFactory makeTimer;
        TrashMonitorFactory makeTrashMonitor;  // the real one when empty
        zavik::MountMonitor *mounts = nullptr; // none: the Trash roots are found once
    };

    static constexpr std::chrono::milliseconds eventDelay{180};

    AppSweepTrashMonitor(AppSweepTrashMonitorDelegate &delegate, Surroundings surroundings, QObject *parent = nullptr);
    ~AppSweepTrashMonitor() override;

    // Watches the Trash from now on; does nothing the second time. There is no stop: the monitor lives
    // with its owner.
    void start();
    // One changed path in a Trash: notes the application it belongs to and restarts the wait.
    void scheduleEventRefresh(const QString &changedPath);

    const QSet<QString> &pendingAppPaths() const { return m_pendingAppPaths; }
    // The applications noted since the last call, leaving none.
    QSet<QString> takePendingAppPaths();
    TrashMonitor *trashMonitor() const { return m_monitor.get(); }

private:
    void callDelegate();

    AppSweepTrashMonitorDelegate &m_delegate;
    Surroundings m_surroundings;
    std::unique_ptr<TrashMonitor> m_monitor;
    std::unique_ptr<StoreTimer> m_timer;
    std::optional<zavik::CancellationToken> m_running; // the call in progress or last made
    QSet<QString> m_pendingAppPaths;
};
