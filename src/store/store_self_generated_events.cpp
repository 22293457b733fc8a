#include "store/zavik_store.h"

#include "model/standardized_path.h"

#include <QCoreApplication>

using namespace zavik;

namespace {

constexpr std::chrono::milliseconds selfGeneratedEventHold{5000};
constexpr std::chrono::milliseconds scanningRecheckInterval{500};
constexpr int maximumScanningRechecks = 60;

// Each distinct path once, in first-seen order. An undo passes thousands: a set keeps it linear.
QStringList distinctPaths(const QList<QUrl> &urls)
{
    QStringList paths;
    QSet<QString> seen;
    seen.reserve(urls.size());
    for (const QUrl &url : urls) {
        QString path = ZavikStore::selfGeneratedOperationPath(url);
        if (seen.contains(path)) continue;
        seen.insert(path);
        paths.append(std::move(path));
    }
    return paths;
}

} // namespace

QString ZavikStore::selfGeneratedOperationPath(const QUrl &url)
{
    return urlPath(standardizedFileURL(url));
}

// Every registration is a hold; a path stays suppressed until the last hold on it is released, so an
// operation that ends first cannot free a path another one is still changing.
void ZavikStore::beginSuppressingSelfGeneratedEvents(const QList<QUrl> &paths)
{
    verifyStoreThread("beginSuppressingSelfGeneratedEvents");
    holdSelfGeneratedEventPaths(distinctPaths(paths));
}

void ZavikStore::holdSelfGeneratedEventPaths(const QStringList &keys)
{
    verifyStoreThread("holdSelfGeneratedEventPaths");
    for (const QString &path : keys) {
        ++m_selfGeneratedOperationPathHolds[path];
        m_pendingSelfGeneratedOperationPaths.insert(path);
    }
}

QStringList ZavikStore::selfGeneratedOperationPaths(const QList<QUrl> &urls)
{
    return distinctPaths(urls);
}

QStringList ZavikStore::landedSelfGeneratedOperationPaths(const QStringList &begun, const QList<QUrl> &finalPaths)
{
    const QSet<QString> begunSet(begun.cbegin(), begun.cend());
    QStringList landed = distinctPaths(finalPaths);
    landed.removeIf([&](const QString &path) { return begunSet.contains(path); });
    return landed;
}

// Thousands of keys cost milliseconds to work out, so the worker makes them. The folder monitor's
// batches reach the store's thread as posted events, handled in the order they were posted: a hold
// posted before the work starts is counted before any event of that work is looked at.
void ZavikStore::holdSelfGeneratedEventPathsFromWorker(QPointer<ZavikStore> store, const QThread *storeThread,
                                                       QStringList keys)
{
    // The pointer is only read on the store's thread, where the store is destroyed.
    auto hold = [store = std::move(store), keys = std::move(keys)] {
        if (store) store->holdSelfGeneratedEventPaths(keys);
    };
    if (QThread::currentThread() == storeThread) return hold();
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(hold), Qt::QueuedConnection);
}

void ZavikStore::beginSuppressingSelfGeneratedEvents(const OrganizationPlan &plan)
{
    beginSuppressingSelfGeneratedEvents(QList<QUrl>{plan.sourceURL, plan.destinationURL});
}

void ZavikStore::endSuppressingSelfGeneratedEvents(const QList<QUrl> &paths, const QList<QUrl> &finalPaths)
{
    verifyStoreThread("endSuppressingSelfGeneratedEvents");
    const QStringList begun = distinctPaths(paths);
    endSuppressingSelfGeneratedEventPaths(begun, landedSelfGeneratedOperationPaths(begun, finalPaths));
}

void ZavikStore::endSuppressingSelfGeneratedEventPaths(const QStringList &begun, const QStringList &landed)
{
    verifyStoreThread("endSuppressingSelfGeneratedEventPaths");
    // The begun paths keep their hold; a place a file landed that was not among them gets one of its own.
    holdSelfGeneratedEventPaths(landed);
    releaseSelfGeneratedEventsLater(begun + landed);
}

void ZavikStore::endSuppressingSelfGeneratedEvents(const QList<OrganizationPlan> &plans,
                                                   const QHash<QString, QUrl> &destinationBySourcePath)
{
    verifyStoreThread("endSuppressingSelfGeneratedEvents");
    endSuppressingSelfGeneratedEventPaths(selfGeneratedPlanPaths(plans),
                                          landedSelfGeneratedPlanPaths(plans, destinationBySourcePath));
}

// Plan by plan, as each is begun: a path two plans change is held twice.
QStringList ZavikStore::selfGeneratedPlanPaths(const QList<OrganizationPlan> &plans)
{
    QStringList holds;
    holds.reserve(plans.size() * 2);
    for (const OrganizationPlan &plan : plans) {
        QString source = selfGeneratedOperationPath(plan.sourceURL);
        QString destination = selfGeneratedOperationPath(plan.destinationURL);
        const bool inPlace = destination == source;
        holds.append(std::move(source));
        if (!inPlace) holds.append(std::move(destination));
    }
    return holds;
}

QStringList ZavikStore::landedSelfGeneratedPlanPaths(const QList<OrganizationPlan> &plans,
                                                     const QHash<QString, QUrl> &destinationBySourcePath)
{
    QStringList landedPaths;
    for (const OrganizationPlan &plan : plans) {
        // A plan without a landing, or landed where it was planned, adds nothing.
        const QString sourcePath = selfGeneratedOperationPath(plan.sourceURL);
        const auto landed = destinationBySourcePath.constFind(sourcePath);
        if (landed == destinationBySourcePath.cend() || *landed == plan.destinationURL) continue;
        QString landedPath = selfGeneratedOperationPath(*landed);
        if (landedPath != sourcePath && landedPath != selfGeneratedOperationPath(plan.destinationURL))
            landedPaths.append(std::move(landedPath));
    }
    return landedPaths;
}

// After the hold, and while a scan runs for up to 30 s more, the events of these paths are still ours; and
// until the folder monitor has handed on every change made before now. A clock runs on while the GUI thread
// is busy and the echo of a large run waits for it: measured by the clock alone, the hold could end before
// the echo is seen, which would then pass for the user's own renames.
void ZavikStore::releaseSelfGeneratedEventsLater(QStringList holds)
{
    if (holds.isEmpty()) return;
    const quint64 echoFence = askForEchoFence();
    std::erase_if(m_selfGeneratedEventReleaseTimers, [](const auto &timer) { return !timer->isActive(); });
    StoreTimer *timer = m_selfGeneratedEventReleaseTimers.emplace_back(m_dependencies.makeTimer()).get();
    timer->start(selfGeneratedEventHold, [this, timer, echoFence, holds = std::move(holds)] {
        releaseSelfGeneratedEventHolds(timer, echoFence, holds, 0);
    });
}

void ZavikStore::releaseSelfGeneratedEventHolds(StoreTimer *timer, quint64 echoFence, const QStringList &holds,
                                                int rechecks)
{
    if (m_isScanning && rechecks < maximumScanningRechecks) {
        timer->start(scanningRecheckInterval, [this, timer, echoFence, holds, rechecks] {
            releaseSelfGeneratedEventHolds(timer, echoFence, holds, rechecks + 1);
        });
        return;
    }
    if (echoFence > m_echoFencesPassed) {
        m_holdsAwaitingEcho.append({echoFence, holds});
        return;
    }
    releaseSelfGeneratedEventHolds(holds);
}

// Fences go to the monitor one at a time: ends that come while one is on its way share the next.
quint64 ZavikStore::askForEchoFence()
{
    const quint64 fence = m_echoFencesAsked + 1;
    if (m_echoFencesPassed == m_echoFencesAsked)
        requestEchoFence();
    else
        m_echoFenceWanted = fence;
    return fence;
}

void ZavikStore::requestEchoFence()
{
    const quint64 fence = ++m_echoFencesAsked;
    // Without a monitor nothing of the operation can still come.
    if (!m_folderMonitor) return echoFencePassed(fence);
    auto isAsking = std::make_shared<bool>(true);
    m_folderMonitor->afterChangesSoFar([store = QPointer<ZavikStore>(this), fence, isAsking] {
        if (!store) return;
        // A monitor with nothing waiting answers at once; otherwise the batches handed on before the
        // fence are still on their way to the store through its event queue, and the fence goes behind.
        if (*isAsking) return store->echoFencePassed(fence);
        QMetaObject::invokeMethod(
            store.data(), [store, fence] { if (store) store->echoFencePassed(fence); }, Qt::QueuedConnection);
    });
    *isAsking = false;
}

void ZavikStore::echoFencePassed(quint64 fence)
{
    verifyStoreThread("echoFencePassed");
    if (fence <= m_echoFencesPassed) return;
    m_echoFencesPassed = fence;
    QList<HoldsAwaitingEcho> released;
    m_holdsAwaitingEcho.removeIf([&](const HoldsAwaitingEcho &waiting) {
        if (waiting.echoFence > fence) return false;
        released.append(waiting);
        return true;
    });
    for (const HoldsAwaitingEcho &waiting : std::as_const(released))
        releaseSelfGeneratedEventHolds(waiting.holds);
    if (m_echoFenceWanted > m_echoFencesAsked) requestEchoFence();
}

// A monitor that goes takes the changes it had not handed on with it: no echo waits behind them.
void ZavikStore::forgetEchoOfMonitor()
{
    echoFencePassed(m_echoFencesAsked);
}

void ZavikStore::releaseSelfGeneratedEventHolds(const QStringList &holds)
{
    for (const QString &path : holds) {
        const auto held = m_selfGeneratedOperationPathHolds.find(path);
        if (held == m_selfGeneratedOperationPathHolds.end()) continue;
        if (--*held > 0) continue;
        m_selfGeneratedOperationPathHolds.erase(held);
        m_pendingSelfGeneratedOperationPaths.remove(path);
    }
}
