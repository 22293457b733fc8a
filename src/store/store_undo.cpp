#include "store/zavik_store.h"

#include "engine/action_kind_groups.h"
#include "model/standardized_path.h"
#include "model/zavik_localizer.h"

#include <QFutureWatcher>
#include <QThread>

#include <condition_variable>
#include <mutex>

using namespace zavik;

// One undo or redo request from selection to its last slice.
struct ZavikStore::UndoRedoRun {
    UndoRedoRun(QList<OperationLog> selected, bool redo) : isRedo(redo), transaction(std::move(selected))
    {
        for (qsizetype position = 0; position < transaction.size(); ++position)
            transactionPositions.insert(transaction.at(position).id, position);
    }

    bool isRedo = false;
    QList<OperationLog> transaction; // as selected, in list order
    QHash<QUuid, qsizetype> transactionPositions;
    qsizetype completed = 0;
    std::optional<OrganizationFailure> firstError;
};

namespace {

// Keeps the file work at most one slice ahead of what the state file records: after handing over a
// slice the walk waits until that slice is saved, so a crash leaves at most one slice unrecorded.
class SliceGate {
public:
    void saved(qsizetype slice)
    {
        const std::lock_guard guard(m_lock);
        m_saved = std::max(m_saved, slice);
        m_changed.notify_all();
    }
    // Nobody will record any more slices (the store is gone): the walk goes on unhindered.
    void abandon()
    {
        const std::lock_guard guard(m_lock);
        m_abandoned = true;
        m_changed.notify_all();
    }
    void waitUntilSaved(qsizetype slice)
    {
        std::unique_lock guard(m_lock);
        m_changed.wait(guard, [&] { return m_saved >= slice || m_abandoned; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    qsizetype m_saved = 0;
    bool m_abandoned = false;
};

OperationLogStateOverride stateOverride(const OperationLog &log, std::optional<QDateTime> undoneAt)
{
    return {log.canUndo, log.canRedo, urlPath(log.sourceURL), urlPath(log.destinationURL), std::move(undoneAt)};
}

QString assignmentKey(const QUrl &url)
{
    return standardizedFileURL(url).toString();
}

} // namespace

void ZavikStore::undoLast()
{
    verifyStoreThread("undoLast");
    QList<OperationLog> transaction = latestUndoTransaction(m_logs);
    if (transaction.isEmpty() || m_isUndoRedoInFlight) return;
    startUndoRedo(std::move(transaction), false);
}

void ZavikStore::redoLast()
{
    verifyStoreThread("redoLast");
    QList<OperationLog> transaction = latestRedoTransaction();
    if (transaction.isEmpty() || m_isUndoRedoInFlight) return;
    startUndoRedo(std::move(transaction), true);
}

void ZavikStore::performToastUndo()
{
    verifyStoreThread("performToastUndo");
    if (!m_undoToast) return;
    QList<OperationLog> transaction = latestUndoTransaction(m_logs, m_undoToast->snapshotID);
    if (m_undoToastTask) m_undoToastTask->cancel();
    m_undoToastTask.reset();
    if (transaction.isEmpty()) {
        setStatusMessage(ZavikLocalizer::phrase(QStringLiteral("撤销提示已过期"), m_appLanguage));
        setUndoToast(std::nullopt);
        return;
    }
    // Refused or not, the toast now stays until a complete undo, the user or a newer toast removes it.
    if (m_isUndoRedoInFlight) return;
    startUndoRedo(std::move(transaction), false);
}

bool ZavikStore::undoLatestTransaction(const QUuid &logID)
{
    verifyStoreThread("undoLatestTransaction");
    const QList<OperationLog> transaction = latestUndoTransaction(m_logs);
    if (std::ranges::find(transaction, logID, &OperationLog::id) == transaction.cend()) return false;
    undoLast();
    return true;
}

void ZavikStore::startUndoRedo(QList<OperationLog> transaction, bool isRedo)
{
    m_isUndoRedoInFlight = true;
    auto run = std::make_shared<UndoRedoRun>(std::move(transaction), isRedo);
    // Written by the walk before it finishes, read once it has.
    struct SuppressedPaths {
        QStringList begun;
        QStringList landed;
    };
    auto suppressed = std::make_shared<SuppressedPaths>();

    // Each slice the walk hands over is recorded at once, and the walk goes on once it is saved.
    auto gate = std::make_shared<SliceGate>();
    auto promise = std::make_shared<QPromise<UndoRedoBatchOutcome>>();
    auto *watcher = new QFutureWatcher<UndoRedoBatchOutcome>(this);
    connect(watcher, &QObject::destroyed, [gate] { gate->abandon(); });
    connect(watcher, &QFutureWatcherBase::resultsReadyAt, this, [this, run, watcher, gate](int begin, int end) {
        for (int index = begin; index < end; ++index) {
            const UndoRedoBatchOutcome slice = watcher->resultAt(index);
            run->completed += applyUndoRedoSlice(*run, slice, [gate, index] { gate->saved(index + 1); });
            if (slice.firstError) run->firstError = slice.firstError;
        }
    });
    connect(watcher, &QFutureWatcherBase::finished, this, [this, run, watcher, suppressed] {
        watcher->deleteLater();
        m_isUndoRedoInFlight = false;
        endSuppressingSelfGeneratedEventPaths(suppressed->begun, suppressed->landed);
        reportUndoRedoOutcome(run->isRedo, run->transaction.size(), run->completed, run->firstError);
    });
    watcher->setFuture(promise->future());
    promise->start();

    // Redo repeats the operations in the order they were first made.
    QList<OperationLog> walked = run->transaction;
    if (isRedo) std::ranges::reverse(walked);
    runUserInitiated([promise, gate, suppressed, store = QPointer<ZavikStore>(this), storeThread = thread(),
                      walked = std::move(walked), service = executionService(), isRedo] {
        // Each log's source and destination are held before the first file moves.
        QList<QUrl> touched;
        touched.reserve(walked.size() * 2);
        for (const OperationLog &log : walked)
            touched << log.sourceURL << log.destinationURL;
        suppressed->begun = selfGeneratedOperationPaths(touched);
        holdSelfGeneratedEventPathsFromWorker(store, storeThread, suppressed->begun);
        QList<QUrl> restored;
        UndoRedoExecutor::Slicing slicing;
        slicing.maximumLogs = undoRedoSliceLogs;
        slicing.maximumDuration = undoRedoSliceDuration;
        qsizetype delivered = 0;
        slicing.deliver = [&](const UndoRedoBatchOutcome &slice) {
            for (const UndoRedoFileResult &result : slice.results)
                restored.append(result.restoredURL);
            promise->addResult(slice);
            // Work run on the store's own thread (as tests do) cannot wait for it.
            if (QThread::currentThread() != storeThread) gate->waitUntilSaved(++delivered);
        };
        if (isRedo)
            UndoRedoExecutor::performFileSystemRedo(walked, service, slicing);
        else
            UndoRedoExecutor::performFileSystemUndo(walked, service, slicing);
        suppressed->landed = landedSelfGeneratedOperationPaths(suppressed->begun, restored);
        promise->finish();
    });
}

qsizetype ZavikStore::applyUndoRedoSlice(const UndoRedoRun &run, const UndoRedoBatchOutcome &slice,
                                         std::function<void()> whenSaved)
{
    verifyStoreThread("applyUndoRedoSlice");
    if (slice.results.isEmpty() && slice.missingLogIDs.isEmpty()) {
        if (whenSaved) whenSaved();
        return 0;
    }
    // Results are matched to the live logs, which may have changed since the request. A slice's logs
    // stand together, mostly near the top: the search stops once each has been found.
    QSet<QUuid> wanted;
    for (const UndoRedoFileResult &result : slice.results)
        wanted.insert(result.logID);
    for (const QUuid &id : slice.missingLogIDs)
        wanted.insert(id);
    QHash<QUuid, qsizetype> positions;
    for (qsizetype position = 0; position < m_logs.size() && positions.size() < wanted.size(); ++position) {
        const QUuid &id = m_logs.at(position).id;
        if (wanted.contains(id) && !positions.contains(id)) positions.insert(id, position);
    }
    // Changed copies of the slice's logs only: the history is changed in place, never copied whole.
    QHash<qsizetype, OperationLog> changed;
    const auto changing = [&](qsizetype position) -> OperationLog & {
        auto entry = changed.find(position);
        if (entry == changed.end()) entry = changed.insert(position, m_logs.at(position));
        return *entry;
    };
    const QDateTime now = m_dependencies.now();
    qsizetype completed = 0;
    for (const UndoRedoFileResult &result : slice.results) {
        const auto found = positions.constFind(result.logID);
        if (found == positions.cend()) continue;
        OperationLog &stored = changing(*found);
        const auto requested = run.transactionPositions.constFind(result.logID);
        const OperationLog log = requested == run.transactionPositions.cend() ? stored : run.transaction.at(*requested);
        if (run.isRedo) {
            redoTagState(log, result.restoredURL);
            stored.canUndo = true;
            stored.canRedo = false;
            stored.destinationURL = result.restoredURL;
            m_logStateOverrides.insert(stored.id, stateOverride(stored, std::nullopt));
        } else {
            undoTagState(log);
            if (engine::isRelocating(log.actionKind))
                migrateLocalTagAssignments(log.destinationURL, result.restoredURL);
            stored.canUndo = false;
            stored.canRedo = true;
            stored.sourceURL = result.restoredURL;
            m_logStateOverrides.insert(stored.id, stateOverride(stored, now));
        }
        ++completed;
    }
    // A file that is gone cannot be undone or redone again: asking once more would stop there again.
    for (const QUuid &id : slice.missingLogIDs) {
        const auto found = positions.constFind(id);
        if (found == positions.cend()) continue;
        OperationLog &stored = changing(*found);
        stored.canUndo = false;
        stored.canRedo = false;
        m_logStateOverrides.insert(stored.id, stateOverride(stored, std::nullopt));
    }
    replaceLogsAt(changed);
    m_historicalMetricsCache.reset();
    // The walk waits for this save before its next slice, so that a crash leaves the state at most one
    // slice behind the files. It is flushed like every state save: a replace that is not flushed can
    // leave an empty state file after a power cut on file systems that do not order the two.
    saveStateThen(std::move(whenSaved));
    return completed;
}

void ZavikStore::reportUndoRedoOutcome(bool isRedo, qsizetype transactionSize, qsizetype completed,
                                       const std::optional<OrganizationFailure> &firstError)
{
    verifyStoreThread("reportUndoRedoOutcome");
    m_historicalMetricsCache.reset();
    const qsizetype remainder = transactionSize - completed;
    if (remainder <= 0) {
        setStatusMessage(ZavikLocalizer::phrase(isRedo ? QStringLiteral("已重做 %d 个文件") : QStringLiteral("已撤销 %d 个文件"),
                                                m_appLanguage, {completed}));
        setLastError(std::nullopt);
        if (!isRedo) {
            if (m_undoToastTask) m_undoToastTask->cancel();
            m_undoToastTask.reset();
            setUndoToast(std::nullopt);
        }
        saveState();
        scanAll(ScanTrigger::stateRefresh);
        return;
    }
    saveState();
    scanAll(ScanTrigger::stateRefresh);
    if (completed == 0) {
        setLastError(firstError ? firstError->localizedDescription()
                                : ZavikLocalizer::phrase(isRedo ? QStringLiteral("重做失败，文件可能已被移动或删除")
                                                                : QStringLiteral("撤销失败，文件可能已被移动或删除"),
                                                         m_appLanguage));
        return;
    }
    // What stopped the walk says more than a count; without one (files gone), the count not done.
    const QString rest = firstError ? firstError->localizedDescription()
                                    : ZavikLocalizer::phrase(QStringLiteral("%d"), m_appLanguage, {remainder});
    setLastError(ZavikLocalizer::phrase(isRedo ? QStringLiteral("已重做 %d 个文件，剩余项目未完成：%@")
                                               : QStringLiteral("已撤销 %d 个文件，剩余项目未完成：%@"),
                                        m_appLanguage, {completed, rest}));
}

void ZavikStore::applyUndoResults(const QList<OperationLog> &transaction, const UndoRedoBatchOutcome &outcome)
{
    verifyStoreThread("applyUndoResults");
    const UndoRedoRun run(transaction, false);
    reportUndoRedoOutcome(false, transaction.size(), applyUndoRedoSlice(run, outcome), outcome.firstError);
}

void ZavikStore::applyRedoResults(const QList<OperationLog> &transaction, const UndoRedoBatchOutcome &outcome)
{
    verifyStoreThread("applyRedoResults");
    const UndoRedoRun run(transaction, true);
    reportUndoRedoOutcome(true, transaction.size(), applyUndoRedoSlice(run, outcome), outcome.firstError);
}

void ZavikStore::undoTagState(const OperationLog &log)
{
    verifyStoreThread("undoTagState");
    if (log.actionKind != RuleActionKind::assignLocalTag || !log.actionValue) return;
    // Only the tag of exactly the logged name: undo never guesses at another one.
    const auto tag = std::ranges::find(m_tags, *log.actionValue, &ZavikTag::name);
    if (tag == m_tags.cend()) return;
    const QString file = assignmentKey(log.sourceURL);
    QList<FileTagAssignment> assignments = m_fileTagAssignments;
    if (assignments.removeIf([&](const FileTagAssignment &assignment) {
            return assignment.tagID == tag->id && assignmentKey(assignment.fileURL) == file;
        }))
        setFileTagAssignments(std::move(assignments));
}

void ZavikStore::redoTagState(const OperationLog &log, const QUrl &restoredDestinationURL)
{
    verifyStoreThread("redoTagState");
    if (engine::isRelocating(log.actionKind)) {
        migrateLocalTagAssignments(log.sourceURL, restoredDestinationURL);
        return;
    }
    if (log.actionKind != RuleActionKind::assignLocalTag) return;
    const ZavikTag tag =
        tagForRuleValue(log.actionValue, ZavikLocalizer::phrase(QStringLiteral("规则标签"), m_appLanguage));
    const QUrl file = standardizedFileURL(log.sourceURL);
    const QString key = assignmentKey(file);
    if (std::ranges::any_of(m_fileTagAssignments, [&](const FileTagAssignment &assignment) {
            return assignment.tagID == tag.id && assignmentKey(assignment.fileURL) == key;
        }))
        return;
    FileTagAssignment assignment;
    assignment.fileURL = file;
    assignment.tagID = tag.id;
    QList<FileTagAssignment> assignments = m_fileTagAssignments;
    assignments.append(assignment);
    setFileTagAssignments(std::move(assignments));
}
