/*
 * Offers to clean up what trashed applications left behind. New launchers arrive in two ways, as
 * paths pending in the trash monitor and as the difference between two Trash listings, and both
 * mark what they offer in m_promptedAppSweepTrashAppPaths so that neither repeats the other.
 * Launchers with an identifier become candidates, a background scan looks for their residual
 * records, and the result is filtered and published as a review. A newer refresh cancels the scan
 * before it, and the generation number keeps a late result from being used.
 */
#include "store/zavik_store.h"

#include "cleanup/app_residual_scanner.h"
#include "model/excluded_name_fragments.h"
#include "model/localized_standard_compare.h"
#include "model/path_components.h"
#include "model/standardized_path.h"
#include "model/zavik_localizer.h"
#include "platform/directory_listing.h"
#include "platform/freedesktop_trash.h"
#include "platform/installed_applications.h"
#include "store/promised_result.h"
#include "store/when_finished.h"

#include <QFile>

using namespace zavik;

namespace {

const QString notFoundPhrase = QStringLiteral("应用清扫没有找到可清理的支持文件残留");

// Drops at most one suffix, whatever its case: "Foo.AppImage" gives "Foo", and a name with neither
// suffix comes back unchanged.
QString withoutApplicationSuffix(const QString &name)
{
    for (const QStringView suffix : {QStringView(u".desktop"), QStringView(u".appimage")})
        if (name.endsWith(suffix, Qt::CaseInsensitive)) return name.chopped(suffix.size());
    return name;
}

} // namespace

AppSweepTrashMonitor &ZavikStore::appSweepTrashMonitor()
{
    // Made on first use, which also makes the mount monitor whose address it is given.
    if (!m_appSweepTrashMonitor)
        m_appSweepTrashMonitor = std::make_unique<AppSweepTrashMonitor>(
            *this, AppSweepTrashMonitor::Surroundings{m_dependencies.makeTimer, m_dependencies.makeTrashMonitor,
                                                      &mountMonitor()});
    return *m_appSweepTrashMonitor;
}

zavik::MountMonitor &ZavikStore::mountMonitor()
{
    if (!m_mountMonitor) m_mountMonitor = std::make_unique<zavik::MountMonitor>();
    return *m_mountMonitor;
}

void ZavikStore::startAppSweepTrashMonitoring()
{
    verifyStoreThread("startAppSweepTrashMonitoring");
    appSweepTrashMonitor().start();
}

AppSweepMatcher::Surroundings ZavikStore::appSweepReading() const
{
    return {InstalledApplications::entryLocaleName(m_appLanguage), std::nullopt, {}};
}

// The prompt for pending launchers comes first and the Trash rescan after it, so the rescan finds
// them already marked as prompted. The future finishes on both paths, also when cancelled between
// the two.
QFuture<void> ZavikStore::handleAppSweepTrashChange(const CancellationToken &cancellation)
{
    verifyStoreThread("handleAppSweepTrashChange");
    const auto done = startedPromise();
    whenFinished(this, presentPendingAppSweepCandidatesIfNeeded(cancellation), [this, cancellation, done] {
        // A newer event makes its own rescan; this one would publish what is already out of date.
        if (cancellation.isCancelled()) return done->finish();
        whenFinished(this, refreshTrashRecordsNow(true), [done] { done->finish(); });
    });
    return done->future();
}

bool ZavikStore::isAppSweepSuppressed() const
{
    return m_isApplyingAutomaticTrashCleanup ||
           (m_suppressAppSweepUntil && m_dependencies.now() < *m_suppressAppSweepUntil);
}

AppSweepCandidateMap ZavikStore::appSweepCandidates(const QList<TrashRecord> &records, PathSet *identified) const
{
    const AppSweepMatcher::Surroundings reading = appSweepReading();
    AppSweepCandidateMap candidates;
    for (const TrashRecord &record : records) {
        const TrashedApplication application = AppSweepMatcher::readTrashedApplication(urlPath(record.url), reading);
        // A record without an identifier stays out of `identified` as well, so the pending path
        // does not mark it as prompted and a Trash rescan can still offer it.
        if (!application.identifier) continue;
        candidates.insert(*application.identifier, record);
        if (identified) identified->insert(record.id());
    }
    return candidates;
}

QFuture<void> ZavikStore::presentPendingAppSweepCandidatesIfNeeded(const CancellationToken &cancellation)
{
    QSet<QString> pending = appSweepTrashMonitor().takePendingAppPaths();
    if (!m_cleanupPolicy.appSweepEnabled || isAppSweepSuppressed()) return QtFuture::makeReadyFuture();
    pending.subtract(m_promptedAppSweepTrashAppPaths);
    QList<TrashRecord> arrived;
    for (const QString &path : std::as_const(pending)) {
        const QString standardized = standardizedPath(path);
        const auto status = itemStatus(QFile::encodeName(standardized), false);
        // A path without a status, or one that is not a regular file, is passed over and not
        // marked as prompted.
        if (!status || status->type != ItemStatus::Type::regularFile) continue;
        arrived.append({QUrl::fromLocalFile(standardized), lastPathComponent(standardized)});
    }
    // Every launcher read is offered now, also one whose identifier a later one shares: the review covers
    // both, and the next Trash rescan must not offer the first again (a second panel would drop the ticks).
    PathSet identified;
    const AppSweepCandidateMap candidates = appSweepCandidates(arrived, &identified);
    m_promptedAppSweepTrashAppPaths.unite(identified);
    if (candidates.isEmpty()) return QtFuture::makeReadyFuture();
    return refreshAppResidualRecordsNow(true, candidates, cancellation);
}

// Works by comparing listings. With A and B seen last time and B and C now, only C is added, and
// it is offered unless the pending path has prompted for it already. Marking it before the scan
// keeps a pending event for the same launcher from offering it again.
QFuture<void> ZavikStore::triggerAppSweepFromTrashRecordsIfNeeded(const QList<TrashRecord> &records,
                                                                  AppSweepTrashTriggerMode mode)
{
    if (!m_cleanupPolicy.appSweepEnabled) return QtFuture::makeReadyFuture();
    QList<TrashRecord> applications;
    PathSet current;
    for (const TrashRecord &record : records) {
        if (!AppSweepMatcher::appTrashPath(urlPath(record.url))) continue;
        applications.append(record);
        current.insert(record.id());
    }
    // Prompts are forgotten for launchers no longer listed, so one restored and later trashed
    // again under the same path counts as new.
    m_promptedAppSweepTrashAppPaths.intersect(current);
    // The first look after launch only notes what is there: what was trashed before is never offered.
    if (isAppSweepSuppressed() || mode == AppSweepTrashTriggerMode::recordBaseline || !m_hasAppSweepTrashBaseline) {
        // A suppressed look moves the baseline too, so what it finds is not offered once
        // suppression ends.
        m_lastAppSweepTrashAppPaths = current;
        m_hasAppSweepTrashBaseline = true;
        return QtFuture::makeReadyFuture();
    }
    PathSet added = current - m_lastAppSweepTrashAppPaths;
    m_lastAppSweepTrashAppPaths = current;
    added.subtract(m_promptedAppSweepTrashAppPaths);
    if (added.isEmpty()) return QtFuture::makeReadyFuture();
    m_promptedAppSweepTrashAppPaths.unite(added);

    QList<TrashRecord> arrived;
    for (const TrashRecord &record : std::as_const(applications))
        if (added.contains(record.id())) arrived.append(record);
    const AppSweepCandidateMap candidates = appSweepCandidates(arrived);
    // `added` was drawn from `applications`, so `arrived` has at least one entry here. None gave
    // an identifier to scan by, so an empty review is shown for the first.
    if (candidates.isEmpty()) {
        presentEmptyAppSweepReview(arrived.first());
        return QtFuture::makeReadyFuture();
    }
    return refreshAppResidualRecordsNow(true, candidates);
}

void ZavikStore::refreshAppResidualRecords()
{
    verifyStoreThread("refreshAppResidualRecords");
    // Queued, so the caller returns before the refresh begins. Without candidates no review can
    // open; the pass serves to renew the full list when that is due.
    QMetaObject::invokeMethod(
        this, [this] { refreshAppResidualRecordsNow(true, {}); }, Qt::QueuedConnection);
}

QFuture<void> ZavikStore::refreshAppResidualRecordsNow(bool presentAppSweep, const AppSweepCandidateMap &appCandidates,
                                                       const CancellationToken &cancellation)
{
    verifyStoreThread("refreshAppResidualRecordsNow");
    const quint64 generation = ++m_appResidualRefreshGeneration;
    if (m_appResidualRefreshTask) m_appResidualRefreshTask->cancel();
    const QList<AppResidualScanTarget> targets = AppSweepMatcher::scanTargets(appCandidates, appSweepReading());
    const QDateTime now = m_dependencies.now();
    // The TTL is in seconds and msecsTo gives milliseconds, hence the factor. With no earlier full
    // scan, one is due at once.
    const bool fullScanDue = !m_lastAppResidualFullScanAt ||
                             m_lastAppResidualFullScanAt->msecsTo(now) > qint64(appResidualFullScanTTL * 1000);

    auto scan = m_dependencies.appResidualScanner;
    if (!scan)
        scan = [](const std::optional<QList<AppResidualScanTarget>> &targets, const CancellationToken &token) {
            const AppResidualScanner scanner;
            return targets ? scanner.scan(*targets, token) : scanner.scan(token);
        };
    // This token belongs to the scan and is the one a newer refresh cancels. The caller's
    // `cancellation` does not reach the job: it is read when the scan has finished, and then drops
    // the result.
    const CancellationToken scanCancellation;
    // The job works on copies of the targets and the current records, so it does not read
    // m_appResidualRecords while the store may change it. A cancelled scan may be partial, so it
    // yields an empty result, which the continuation drops by the same token.
    QFuture<AppResidualRefreshResult> scanned = promisedResult<AppResidualRefreshResult>(
        [this](std::function<void()> job) { runUserInitiated(std::move(job)); },
        [scan, targets, fullScanDue, existing = m_appResidualRecords, scanCancellation] {
            AppResidualRefreshResult result;
            if (!targets.isEmpty()) result.targetedRecords = scan(targets, scanCancellation);
            if (scanCancellation.isCancelled()) return AppResidualRefreshResult();
            result.didRescanFully = fullScanDue;
            result.records = fullScanDue ? scan(std::nullopt, scanCancellation) : existing;
            if (scanCancellation.isCancelled()) return AppResidualRefreshResult();
            return result;
        });
    m_appResidualRefreshTask = StoreTask<AppResidualRefreshResult>{scanned, scanCancellation};

    const auto done = startedPromise();
    whenFinished(this, scanned,
                 [this, generation, cancellation, scanCancellation, presentAppSweep, appCandidates,
                  done](const AppResidualRefreshResult &result) {
                     // Dropped without a trace: the next event or a newer refresh owns what follows.
                     if (cancellation.isCancelled() || scanCancellation.isCancelled() ||
                         generation != m_appResidualRefreshGeneration)
                         return done->finish();
                     if (presentAppSweep && !result.targetedRecords.isEmpty())
                         presentAppSweepReviewIfNeeded(result.targetedRecords, appCandidates);
                     // Without a full scan `records` is just the copy taken at the start, so it is
                     // not written back. The time is read afresh, so the TTL counts from the end
                     // of the scan.
                     if (result.didRescanFully) {
                         setAppResidualRecords(result.records);
                         m_lastAppResidualFullScanAt = m_dependencies.now();
                         refreshPlans();
                     }
                     m_appResidualRefreshTask.reset();
                     done->finish();
                 });
    return done->future();
}

// Keeps a record that belongs to a candidate, reaches the minimum size (equal is enough) and
// matches no excluded name fragment. If none is left the review still opens, with an empty list.
void ZavikStore::presentAppSweepReviewIfNeeded(const QList<AppResidualRecord> &records,
                                               const AppSweepCandidateMap &candidates)
{
    if (!m_cleanupPolicy.appSweepEnabled || candidates.isEmpty()) return;
    const ExcludedNameFragments excluded(m_cleanupPolicy.excludedNameFragments);
    QList<AppResidualRecord> kept;
    for (const AppResidualRecord &record : records)
        if (AppSweepMatcher::candidate(record.bundleIdentifier, candidates) &&
            record.totalByteSize() >= m_cleanupPolicy.appResidualMinimumBytes &&
            !excluded.matches(record.displayName, record.bundleIdentifier))
            kept.append(record);

    // The review is named after the application of the first kept record, failing that after the
    // candidate first in name order. The return on empty candidates above is what makes first()
    // valid there.
    std::optional<TrashRecord> named =
        kept.isEmpty() ? std::nullopt : AppSweepMatcher::candidate(kept.first().bundleIdentifier, candidates);
    if (!named) {
        QList<TrashRecord> byName = candidates.values();
        std::ranges::stable_sort(byName, [](const TrashRecord &a, const TrashRecord &b) {
            return localizedStandardCompare(a.name, b.name) < 0;
        });
        named = byName.first();
    }
    const TrashedApplication application =
        AppSweepMatcher::readTrashedApplication(urlPath(named->url), appSweepReading());
    presentAppSweepReview(kept, named, application.name.value_or(withoutApplicationSuffix(named->name)));
}

// Without a record the review has neither a name nor an icon URL.
void ZavikStore::presentEmptyAppSweepReview(const std::optional<TrashRecord> &record)
{
    if (!m_cleanupPolicy.appSweepEnabled) return;
    QString appName;
    if (record) {
        const TrashedApplication application =
            AppSweepMatcher::readTrashedApplication(urlPath(record->url), appSweepReading());
        appName = application.name.value_or(AppSweepMatcher::fallbackName(record->name));
    }
    presentAppSweepReview({}, record, appName);
}

// Both kinds of review end here. The state is set before the signal, so a listener that reads it
// finds the new review. The status counts records: three report 3, and none gives the not-found
// phrase.
void ZavikStore::presentAppSweepReview(const QList<AppResidualRecord> &records, const std::optional<TrashRecord> &named,
                                       const QString &appName)
{
    AppSweepReviewState review;
    review.id = QUuid::createUuid();
    review.records = records;
    if (named) {
        review.appName = appName;
        review.appIconURL = named->url;
    }
    review.createdAt = m_dependencies.now();
    setAppSweepReview(review);
    Q_EMIT appSweepReviewPresented();
    setStatusMessage(records.isEmpty() ? ZavikLocalizer::phrase(notFoundPhrase, m_appLanguage)
                                       : ZavikLocalizer::phrase(QStringLiteral("应用清扫发现 %d 个应用的支持文件残留"),
                                                                m_appLanguage, {qlonglong(records.size())}));
    setLastError(std::nullopt);
}
