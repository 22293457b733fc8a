#include "store/zavik_store.h"

#include "model/standardized_path.h"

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
    for (const QString &path : distinctPaths(paths)) {
        ++m_selfGeneratedOperationPathHolds[path];
        m_pendingSelfGeneratedOperationPaths.insert(path);
    }
}

void ZavikStore::beginSuppressingSelfGeneratedEvents(const OrganizationPlan &plan)
{
    beginSuppressingSelfGeneratedEvents(QList<QUrl>{plan.sourceURL, plan.destinationURL});
}

void ZavikStore::endSuppressingSelfGeneratedEvents(const QList<QUrl> &paths, const QList<QUrl> &finalPaths)
{
    verifyStoreThread("endSuppressingSelfGeneratedEvents");
    // The begun paths keep their hold; a place a file landed that was not among them gets one of its own.
    const QStringList begun = distinctPaths(paths);
    const QSet<QString> begunSet(begun.cbegin(), begun.cend());
    QStringList holds = begun;
    for (const QString &landed : distinctPaths(finalPaths)) {
        if (begunSet.contains(landed)) continue;
        ++m_selfGeneratedOperationPathHolds[landed];
        m_pendingSelfGeneratedOperationPaths.insert(landed);
        holds.append(landed);
    }
    releaseSelfGeneratedEventsLater(std::move(holds));
}

void ZavikStore::endSuppressingSelfGeneratedEvents(const QList<OrganizationPlan> &plans,
                                                   const QHash<QString, QUrl> &destinationBySourcePath)
{
    verifyStoreThread("endSuppressingSelfGeneratedEvents");
    // Plan by plan, as each was begun, under one timer.
    QStringList holds;
    for (const OrganizationPlan &plan : plans) {
        const QStringList begun = distinctPaths({plan.sourceURL, plan.destinationURL});
        holds.append(begun);
        const QUrl landed =
            destinationBySourcePath.value(selfGeneratedOperationPath(plan.sourceURL), plan.destinationURL);
        const QString landedPath = selfGeneratedOperationPath(landed);
        if (begun.contains(landedPath)) continue;
        ++m_selfGeneratedOperationPathHolds[landedPath];
        m_pendingSelfGeneratedOperationPaths.insert(landedPath);
        holds.append(landedPath);
    }
    releaseSelfGeneratedEventsLater(std::move(holds));
}

// After the hold, and while a scan runs for up to 30 s more, the events of these paths are still ours.
void ZavikStore::releaseSelfGeneratedEventsLater(QStringList holds)
{
    if (holds.isEmpty()) return;
    std::erase_if(m_selfGeneratedEventReleaseTimers, [](const auto &timer) { return !timer->isActive(); });
    StoreTimer *timer = m_selfGeneratedEventReleaseTimers.emplace_back(m_dependencies.makeTimer()).get();
    timer->start(selfGeneratedEventHold,
                 [this, timer, holds = std::move(holds)] { releaseSelfGeneratedEventHolds(timer, holds, 0); });
}

void ZavikStore::releaseSelfGeneratedEventHolds(StoreTimer *timer, const QStringList &holds, int rechecks)
{
    if (m_isScanning && rechecks < maximumScanningRechecks) {
        timer->start(scanningRecheckInterval,
                     [this, timer, holds, rechecks] { releaseSelfGeneratedEventHolds(timer, holds, rechecks + 1); });
        return;
    }
    for (const QString &path : holds) {
        const auto held = m_selfGeneratedOperationPathHolds.find(path);
        if (held == m_selfGeneratedOperationPathHolds.end()) continue;
        if (--*held > 0) continue;
        m_selfGeneratedOperationPathHolds.erase(held);
        m_pendingSelfGeneratedOperationPaths.remove(path);
    }
}
