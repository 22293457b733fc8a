#include "store/zavik_store.h"

#include "model/path_components.h"
#include "model/standardized_path.h"
#include "model/zavik_localizer.h"
#include "platform/file_manager.h"
#include "scanning/content_search_budget.h"
#include "store/continue_in.h"
#include "store/promised_result.h"
#include "store/record_plans.h"

#include <QFileInfo>
#include <QHash>

using namespace zavik;
using namespace Qt::StringLiterals;

namespace {

constexpr qint64 finderSelectionRecordLimit = 2000;
// Text recognition is slow enough that only a small selection gets it.
constexpr qsizetype maximumRecognizedSelection = 12;

// The folder to watch for a chosen item: the item itself when it is a folder, else its parent.
std::optional<QUrl> candidateFolder(const QUrl &url)
{
    const QString path = urlPath(url);
    if (QFileInfo(path).isDir()) return url;
    const QString parent = parentPath(path);
    if (parent.isEmpty() || parent == u"."_s) return std::nullopt;
    return QUrl::fromLocalFile(parent);
}

// The selection planned again keeps the identifiers of the operations it still holds, so that a row stays the
// same row, with its tick, through the refreshes every scan and file event brings.
QList<OrganizationPlan> keepingIdentifiers(QList<OrganizationPlan> fresh, const QList<OrganizationPlan> &shown)
{
    const auto operation = [](const OrganizationPlan &plan) {
        return QStringList{standardizedPath(plan.sourceURL), standardizedPath(plan.destinationURL),
                           rawValue(plan.actionKind), plan.actionValue.value_or(QString()),
                           plan.rule ? plan.rule->id.toString() : QString()};
    };
    QHash<QStringList, QUuid> known;
    for (const OrganizationPlan &plan : shown)
        known.insert(operation(plan), plan.id);
    // Each identifier once: two equal operations stay two rows.
    for (OrganizationPlan &plan : fresh)
        if (const QUuid kept = known.take(operation(plan)); !kept.isNull()) plan.id = kept;
    return fresh;
}

} // namespace

int ZavikStore::monitorDirectories(const QList<QUrl> &urls)
{
    verifyStoreThread("monitorDirectories");
    int added = 0;
    for (const QUrl &url : urls) {
        const auto candidate = candidateFolder(url);
        if (!candidate) continue;
        const QUrl folderURL = standardizedFileURL(*candidate);
        const QString identity = resolvedPath(folderURL);
        // Watching the root would watch the whole file system: a vanished top-level item never asks that.
        if (identity == u"/"_s || standardizedPath(folderURL) == u"/"_s) continue;
        if (isICloudDocumentsURL(folderURL)) continue;
        const bool watched = std::ranges::any_of(
            m_folders, [&identity](const MonitoredFolder &folder) { return resolvedPath(folder.url) == identity; });
        if (watched) continue;
        QList<MonitoredFolder> folders = m_folders;
        folders.append(MonitoredFolder::transient(folderURL));
        setFolders(std::move(folders));
        ++added;
    }
    if (added == 0) return 0;
    updateFolderMonitoring();
    saveState();
    scheduleDryRunScanCacheRefreshIfNeeded(true);
    return added;
}

void ZavikStore::stageFinderSelectionPlans(const QList<QUrl> &urls)
{
    verifyStoreThread("stageFinderSelectionPlans");
    // Walking a large folder can take a while: the walk and the plans are made elsewhere, and only the
    // newest selection is ever shown.
    const quint64 generation = ++m_finderSelectionGeneration;
    if (m_finderSelectionTask) m_finderSelectionTask->cancel();
    const StoreTask<> task;
    QFuture<FinderSelectionPass> future = planSelectionInBackground(urls, task.cancellation);
    m_finderSelectionTask = StoreTask<>{QFuture<void>(future), task.cancellation};
    continueIn(this, future, [this, generation, cancellation = task.cancellation,
                              releases = m_newFolderReleases](FinderSelectionPass pass) {
        if (cancellation.isCancelled() || generation != m_finderSelectionGeneration) return;
        // A hold or release changed while the selection was planned with the releases of before: again.
        if (releases != m_newFolderReleases) return stageFinderSelectionPlans(pass.urls);
        m_finderSelectionTask.reset();
        publishFinderSelection(std::move(pass));
    });
}

QFuture<ZavikStore::FinderSelectionPass> ZavikStore::planSelectionInBackground(const QList<QUrl> &urls,
                                                                               const CancellationToken &cancellation)
{
    verifyStoreThread("planSelectionInBackground");
    const auto work = [urls, scanner = m_scanner.get(), snapshot = planRefreshSnapshot(), now = m_dependencies.now,
                       hold = newFolderHold(), cancellation] {
        FinderSelectionPass pass;
        pass.urls = urls;
        pass.records = scanner->records(urls, finderSelectionRecordLimit, cancellation);
        if (pass.records.isEmpty() || cancellation.isCancelled()) return pass;
        pass.plans = hold.applied(unsatisfiedRecordPlans(pass.records,
                                                         contentOfRecords(snapshot.contentSearchIndex, pass.records),
                                                         snapshot, now, true, cancellation));
        return pass;
    };
    return promisedResult<FinderSelectionPass>([this](std::function<void()> job) { runInBackground(std::move(job)); },
                                               work);
}

void ZavikStore::publishFinderSelection(FinderSelectionPass pass)
{
    verifyStoreThread("stageFinderSelectionPlans");
    if (pass.records.isEmpty()) {
        // The plans of an earlier selection stay, and so does its indexing.
        setSelectedSection(AppSection::organize);
        setStatusMessage(ZavikLocalizer::phrase(u"Finder 选区没有可整理的普通文件"_s, m_appLanguage));
        return;
    }
    // A refresh of the watched folders' plans that started before would replace the selection's when it
    // ends: from now on a refresh plans the selection instead.
    ++m_planRefreshGeneration;
    if (m_planRefreshTask) m_planRefreshTask->cancel();
    m_planRefreshTask.reset();
    m_stagedSelection = pass.urls;
    const qsizetype count = pass.plans.size();
    keepNewFolderReleasesOf(pass.plans);
    setPlans(std::move(pass.plans));
    setOrganizeShowsFirstTen(false);
    setHasCompletedInitialScan(true);
    setSelectedSection(AppSection::organize);
    setStatusMessage(count > 0 ? ZavikLocalizer::phrase(u"已为 Finder 选区生成 %d 个 Dry Run 方案"_s, m_appLanguage,
                                                        {qlonglong(count)})
                               : ZavikLocalizer::phrase(u"Finder 选区没有生成新的 Dry Run 方案"_s, m_appLanguage));
    saveState();
    if (m_finderSelectionIndexTask) m_finderSelectionIndexTask->cancel();
    m_finderSelectionIndexTask.reset();
    if (rulesNeedContentSearch(m_rules)) startFinderSelectionIndexing(pass.records);
}

void ZavikStore::startStagedSelectionRefresh(quint64 generation, const CancellationToken &cancellation)
{
    verifyStoreThread("refreshPlans");
    QFuture<FinderSelectionPass> future = planSelectionInBackground(*m_stagedSelection, cancellation);
    if (m_planRefreshTask) m_planRefreshTask->future = QFuture<void>(future);
    continueIn(this, future, [this, generation, cancellation,
                              releases = m_newFolderReleases](FinderSelectionPass pass) {
        if (cancellation.isCancelled() || generation != m_planRefreshGeneration) return;
        if (m_stagedSelection != pass.urls) return; // another selection, or none, took the queue meanwhile
        // Planned with the releases of before a hold or release the user changed meanwhile: again.
        if (releases != m_newFolderReleases) return startStagedSelectionRefresh(generation, cancellation);
        m_planRefreshTask.reset();
        // Nothing of the selection left to review (its files organised, moved away or already in place):
        // the queue goes back to the watched folders, unless its contents are still being read.
        if (pass.plans.isEmpty() && !m_finderSelectionIndexTask) {
            endStagedSelection();
            refreshPlans();
            return;
        }
        keepNewFolderReleasesOf(pass.plans);
        setPlans(keepingIdentifiers(std::move(pass.plans), m_plans));
    });
}

void ZavikStore::endStagedSelection()
{
    verifyStoreThread("endStagedSelection");
    m_stagedSelection.reset();
    if (m_finderSelectionIndexTask) m_finderSelectionIndexTask->cancel();
    m_finderSelectionIndexTask.reset();
}

void ZavikStore::startFinderSelectionIndexing(const QList<FileRecord> &records)
{
    verifyStoreThread("stageFinderSelectionPlans");
    const StoreTask<> task;
    const auto index = contentExtraction();
    const ContentSearchIndexer::Options options{.allowsOCR = records.size() <= maximumRecognizedSelection};
    QFuture<ContentSearchIndex> future = promisedResult<ContentSearchIndex>(
        [this](std::function<void()> job) { runInBackground(std::move(job)); },
        [index, records, options, cancellation = task.cancellation] {
            if (cancellation.isCancelled()) return ContentSearchIndex();
            return index(records, options, cancellation);
        });
    m_finderSelectionIndexTask = StoreTask<>{QFuture<void>(future), task.cancellation};
    continueIn(this, future, [this, records, cancellation = task.cancellation](ContentSearchIndex fresh) {
        // Cancelled: a newer selection owns the handle now. Nothing found: the first pass stands.
        if (cancellation.isCancelled() || fresh.isEmpty()) return;
        planIndexedFinderSelection(records, fresh, cancellation);
    });
}

void ZavikStore::planIndexedFinderSelection(const QList<FileRecord> &records, const ContentSearchIndex &fresh,
                                            const CancellationToken &cancellation)
{
    verifyStoreThread("stageFinderSelectionPlans");
    PlanRefreshSnapshot snapshot = planRefreshSnapshot();
    const ContentSearchIndex base = snapshot.contentSearchIndex;
    for (auto entry = fresh.cbegin(); entry != fresh.cend(); ++entry)
        snapshot.contentSearchIndex.insert(entry.key(), entry.value());
    // Bounding counts every character of the index: done with the plans, off the GUI thread.
    QFuture<FinderSelectionPass> future = promisedResult<FinderSelectionPass>(
        [this](std::function<void()> job) { runInBackground(std::move(job)); },
        [records, fresh, snapshot = std::move(snapshot), now = m_dependencies.now, hold = newFolderHold(),
         cancellation] {
            FinderSelectionPass pass;
            pass.records = records;
            pass.contentSearchIndex = ContentSearchBudget::bounded(snapshot.contentSearchIndex, fresh);
            // A file organised or removed while its contents were read has nothing left to review.
            const FileManager files;
            QList<FileRecord> present = records;
            present.removeIf([&files](const FileRecord &record) { return !files.fileExists(urlPath(record.url)); });
            pass.plans = hold.applied(
                unsatisfiedRecordPlans(present, pass.contentSearchIndex, snapshot, now, true, cancellation));
            return pass;
        });
    if (m_finderSelectionIndexTask) m_finderSelectionIndexTask->future = QFuture<void>(future);
    continueIn(this, future, [this, base, fresh, cancellation,
                              releases = m_newFolderReleases](FinderSelectionPass pass) {
        if (cancellation.isCancelled()) return;
        // The index changed meanwhile (another indexing finished): merge into the new one instead. A hold
        // or release the user changed meanwhile: planned again with the releases as they are now.
        if (!m_contentSearchIndex.isSharedWith(base) || releases != m_newFolderReleases)
            return planIndexedFinderSelection(pass.records, fresh, cancellation);
        setContentSearchIndex(std::move(pass.contentSearchIndex));
        const qsizetype count = pass.plans.size();
        // The rows the first pass showed stay the same rows, with their ticks.
        keepNewFolderReleasesOf(pass.plans);
        setPlans(keepingIdentifiers(std::move(pass.plans), m_plans));
        setStatusMessage(count > 0 ? ZavikLocalizer::phrase(u"Finder 选区内容索引完成 · 已生成 %d 个 Dry Run 方案"_s,
                                                            m_appLanguage, {qlonglong(count)})
                                   : ZavikLocalizer::phrase(u"Finder 选区内容索引完成，没有生成新的 Dry Run 方案"_s,
                                                            m_appLanguage));
        m_finderSelectionIndexTask.reset();
    });
}
