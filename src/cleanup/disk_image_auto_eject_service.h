#pragma once

#include "cleanup/mounted_disk_image.h"
#include "model/cancellation_token.h"

#include <QHash>
#include <QMetaObject>
#include <QObject>

#include <chrono>
#include <expected>
#include <functional>
#include <variant>

namespace zavik {
class MountMonitor;
}

// Where the service waits, works, looks and what it runs.
struct DiskImageAutoEjectSurroundings {
    // Calls the action on the owner's thread once the delay has passed; a single-shot timer when empty.
    std::function<void(std::chrono::milliseconds delay, std::function<void()> action)> runLater;
    // Runs work off the owner's thread; the shared pool when empty.
    std::function<void(std::function<void()> work)> runInBackground;
    // The mounted images; the loop devices of sysfs against the mount table when empty.
    std::function<std::expected<QList<MountedDiskImage>, QString>()> listImages;
    QString sysBlock = QStringLiteral("/sys/block"); // where the loop devices are listed
    QString udisksctl;                               // found on the search path when empty
    std::chrono::milliseconds toolTimeLimit{30'000}; // per run of the tool
    zavik::MountMonitor *mounts = nullptr;           // none: only the images there at each start
};

// Detaches read-only installer images a while after they were mounted, while it runs: each eligible image
// found at the start or after a mount is detached once its delay has passed, if it is still eligible then.
// Lives on its owner's thread; the tool runs elsewhere.
class DiskImageAutoEjectService : public QObject {
    Q_OBJECT
public:
    struct Ejected {
        MountedDiskImage image;
    };
    struct Skipped {
        MountedDiskImage image;
        QString reason;
    };
    struct ScanFailed {
        QString message;
    };
    using Event = std::variant<Ejected, Skipped, ScanFailed>;
    // Called for every ejection, skip and failed look at the mounts, on the owner's thread.
    using EventHandler = std::function<void(const Event &event)>;

    using Surroundings = DiskImageAutoEjectSurroundings;

    static constexpr std::chrono::seconds shortestDelay{1};

    // `delaySeconds` below a second (or not a number) counts as one second.
    DiskImageAutoEjectService(double delaySeconds, EventHandler onEvent, Surroundings surroundings = {},
                              QObject *parent = nullptr);
    ~DiskImageAutoEjectService() override;

    // Schedules the images mounted now and follows mounts; does nothing while it runs already.
    void start();
    // Ends the observation and cancels every detach still waiting; an attempt under way still reports.
    void stop();
    bool isRunning() const { return m_isRunning; }
    std::chrono::nanoseconds ejectionDelay() const { return m_delay; }
    QList<QString> pendingDevicePaths() const { return m_pendingTasks.keys(); }

private:
    void scheduleMountedImages();
    void schedule(const MountedDiskImage &image);
    void detachIfStillMounted(const MountedDiskImage &image, quint64 task);
    void report(const Event &event) const;

    std::chrono::nanoseconds m_delay;
    EventHandler m_onEvent;
    Surroundings m_surroundings;
    QMetaObject::Connection m_observer;
    struct PendingTask {
        quint64 number = 0;
        zavik::CancellationToken cancellation;
    };
    QHash<QString, PendingTask> m_pendingTasks; // one waiting detach per device
    quint64 m_taskCount = 0;
    bool m_isRunning = false;
};
