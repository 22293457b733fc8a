/*
 * Detaches eligible disk images after a delay, with the bookkeeping on the owner's thread and the
 * slow work in the background. A scan lists the images and posts them back, and each eligible
 * device without a waiting task gets one with a timer. When the timer fires, a background job
 * lists the images again, unmounts and detaches through udisksctl, then posts its outcome back.
 * The running flag and the table of pending tasks are used on the owner's thread alone and so need
 * no lock.
 */
#include "cleanup/disk_image_auto_eject_service.h"

#include "cleanup/disk_image_mount_scanner.h"
#include "platform/mount_monitor.h"
#include "platform/tool_runner.h"

#include <QPointer>
#include <QStandardPaths>
#include <QThreadPool>
#include <QTimer>

#include <cmath>

namespace {

using ImageList = std::expected<QList<MountedDiskImage>, QString>;

// One run of the tool on a loop device; the tool's own complaint on failure.
std::optional<QString> runUdisks(const QString &program, std::chrono::milliseconds limit, const QString &verb,
                                 const QString &device)
{
    // The search for the tool leaves an empty path when it is not installed; that becomes the
    // reason of a skip.
    if (program.isEmpty()) return QStringLiteral("udisksctl not found");
    // No password prompt: an image the user's session may not detach stays mounted.
    const auto ran = zavik::ToolRunner(limit).runKeepingErrors(
        program, {verb, QStringLiteral("--block-device"), device, QStringLiteral("--no-user-interaction")}, 64 * 1024);
    if (ran) return std::nullopt;
    if (ran.error().kind == zavik::ToolRunError::launchFailed) return QStringLiteral("udisksctl could not be started");
    const QString said = QString::fromUtf8(ran.error().standardError).trimmed();
    // What the tool wrote wins even after a timeout; the fixed texts below serve only when it
    // wrote nothing.
    if (!said.isEmpty()) return said;
    switch (ran.error().kind) {
    case zavik::ToolRunError::timedOut:
        return QStringLiteral("udisksctl did not finish in time");
    default:
        return QStringLiteral("udisksctl failed");
    }
}

} // namespace

// Empty functions are filled with defaults here, so the other methods call them without a check.
// The delay is kept in nanoseconds: 2.5 becomes 2,500,000,000, while 0.4 and negative values
// become one second. NaN needs its own test because comparing it with 1 gives false.
DiskImageAutoEjectService::DiskImageAutoEjectService(double delaySeconds, EventHandler onEvent,
                                                     Surroundings surroundings, QObject *parent)
    : QObject(parent), m_delay(std::isnan(delaySeconds) || delaySeconds < 1
                                   ? std::chrono::nanoseconds(shortestDelay)
                                   : std::chrono::nanoseconds(qint64(std::llround(delaySeconds * 1e9)))),
      m_onEvent(std::move(onEvent)), m_surroundings(std::move(surroundings))
{
    if (!m_surroundings.runLater)
        m_surroundings.runLater = [this](std::chrono::milliseconds delay, std::function<void()> action) {
            // With the service as context the timer fires on its thread and is dropped when it is
            // destroyed.
            QTimer::singleShot(delay, this, std::move(action));
        };
    if (!m_surroundings.runInBackground)
        m_surroundings.runInBackground = [](std::function<void()> work) {
            QThreadPool::globalInstance()->start(std::move(work));
        };
    if (!m_surroundings.listImages)
        m_surroundings.listImages = [sysBlock = m_surroundings.sysBlock]() -> ImageList {
            return DiskImageMountScanner::mountedImages(DiskImageMountScanner::readLoopDevices(sysBlock),
                                                        zavik::readMountTable());
        };
    if (m_surroundings.udisksctl.isEmpty())
        m_surroundings.udisksctl = QStandardPaths::findExecutable(QStringLiteral("udisksctl"));
}

DiskImageAutoEjectService::~DiskImageAutoEjectService()
{
    stop();
}

void DiskImageAutoEjectService::start()
{
    if (m_isRunning) return;
    m_isRunning = true;
    if (m_surroundings.mounts)
        m_observer = connect(m_surroundings.mounts, &zavik::MountMonitor::mountsChanged, this, [this] {
            if (m_isRunning) scheduleMountedImages();
        });
    // The monitor is connected before this first scan, so a mount that arrives in between is not
    // missed. A device seen by both scans is scheduled once, as the second finds it pending.
    scheduleMountedImages();
}

void DiskImageAutoEjectService::stop()
{
    // The flag alone would not hold back old timers, because a later start() sets it again. Each
    // timer's action therefore looks at its own copy of the token, which shares its state with the
    // one cancelled here before the table is cleared.
    m_isRunning = false;
    disconnect(m_observer);
    for (const PendingTask &task : std::as_const(m_pendingTasks))
        task.cancellation.cancel();
    m_pendingTasks.clear();
}

void DiskImageAutoEjectService::scheduleMountedImages()
{
    m_surroundings.runInBackground([self = QPointer(this), list = m_surroundings.listImages] {
        ImageList images = list();
        QMetaObject::invokeMethod(
            self.data(),
            [self, images = std::move(images)] {
                // The scan may end after stop() or after the service is destroyed; its result is
                // then dropped, failures included.
                if (!self || !self->m_isRunning) return;
                if (!images) return self->report(ScanFailed{images.error()});
                // A device that already waits keeps its first deadline, however many mounts
                // trigger new scans meanwhile.
                for (const MountedDiskImage &image : *images)
                    if (image.isEligibleForAutomaticEject() && !self->m_pendingTasks.contains(image.devicePath))
                        self->schedule(image);
            },
            Qt::QueuedConnection);
    });
}

void DiskImageAutoEjectService::schedule(const MountedDiskImage &image)
{
    // Counting starts at 1, which leaves 0 for the default value of a missing entry.
    const PendingTask task{++m_taskCount, {}};
    m_pendingTasks.insert(image.devicePath, task);
    // Rounded up so that the wait is not shorter than asked: 1.0004 seconds become 1001
    // milliseconds.
    const auto delay = std::chrono::ceil<std::chrono::milliseconds>(m_delay);
    m_surroundings.runLater(delay, [self = QPointer(this), image, task] {
        if (!self || task.cancellation.isCancelled() || !self->m_isRunning) return;
        // The entry stays in the table until the attempt has ended, so a scan during the
        // unmounting does not schedule the device a second time.
        self->detachIfStillMounted(image, task.number);
    });
}

void DiskImageAutoEjectService::detachIfStillMounted(const MountedDiskImage &image, quint64 task)
{
    // Everything the work needs is copied, since it may outlast the service.
    m_surroundings.runInBackground([self = QPointer(this), image, task, list = m_surroundings.listImages,
                                    sysBlock = m_surroundings.sysBlock, program = m_surroundings.udisksctl,
                                    limit = m_surroundings.toolTimeLimit] {
        std::optional<Event> event;
        // The listing from before the delay is out of date, so the fresh entry is the one judged
        // and reported.
        const ImageList images = list();
        if (!images) {
            event = ScanFailed{images.error()};
        } else if (const auto found = std::ranges::find(*images, image.devicePath, &MountedDiskImage::devicePath);
                   found == images->end()) {
            // Ejected by hand meanwhile: nothing to tell.
        } else if (!found->isEligibleForAutomaticEject()) {
            event = Skipped{*found, QStringLiteral("disk image is no longer eligible")};
        } else {
            // Every mounted file system of the image first, then the loop device itself.
            const QString loop = DiskImageMountScanner::loopDeviceOf(found->devicePath);
            // The first failure skips all later steps, so an image with a file system still in use
            // is not detached; those unmounted before it stay unmounted.
            std::optional<QString> failure;
            for (const MountedDiskImage &mounted : *images)
                if (!failure && DiskImageMountScanner::loopDeviceOf(mounted.devicePath) == loop)
                    failure = runUdisks(program, limit, QStringLiteral("unmount"), mounted.devicePath);
            // Read from sysfs anew, because `images` dates from before the unmounts.
            const bool stillAttached =
                std::ranges::any_of(DiskImageMountScanner::readLoopDevices(sysBlock),
                                    [&loop](const LoopDevice &l) { return l.devicePath == loop; });
            // A loop device set up to clear itself goes with its last unmount.
            if (!failure && stillAttached) failure = runUdisks(program, limit, QStringLiteral("loop-delete"), loop);
            event = failure ? Event(Skipped{*found, *failure}) : Event(Ejected{*found});
        }
        QMetaObject::invokeMethod(
            self.data(),
            [self, image, task, event] {
                if (!self) return;
                // After a stop and a new start the device may have a newer task, whose entry must
                // survive. If task 1 ends while task 4 waits, the numbers differ and nothing is
                // removed.
                if (self->m_pendingTasks.value(image.devicePath).number == task)
                    self->m_pendingTasks.remove(image.devicePath);
                // Reported after the removal, so the handler no longer finds the device among the
                // pending ones.
                if (event) self->report(*event);
            },
            Qt::QueuedConnection);
    });
}

void DiskImageAutoEjectService::report(const Event &event) const
{
    if (m_onEvent) m_onEvent(event);
}
