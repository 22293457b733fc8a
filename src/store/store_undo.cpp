#include "store/zavik_store.h"

#include "engine/action_kind_groups.h"
#include "model/path_components.h"
#include "model/rule_execution_session.h"
#include "model/standardized_path.h"
#include "model/zavik_localizer.h"
#include "store/ledger_transaction.h"
#include "store/organized_item_count.h"

#include <QFile>
#include <QFutureWatcher>
#include <QScopeGuard>
#include <QThread>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

using namespace zavik;

// One undo or redo request from selection to its last slice.
struct ZavikStore::UndoRedoRun {
    UndoRedoRun(QList<OperationLog> selected, bool redo) : isRedo(redo) { take(std::move(selected)); }

    // The walk completes the transaction from the ledger before its first slice, and the GUI thread reads
    // it only from that slice on.
    void take(QList<OperationLog> logs)
    {
        transaction = std::move(logs);
        transactionPositions.clear();
        for (qsizetype position = 0; position < transaction.size(); ++position)
            transactionPositions.insert(transaction.at(position).id, position);
    }

    bool isRedo = false;
    QList<OperationLog> transaction; // as selected, in list order
    QHash<QUuid, qsizetype> transactionPositions;
    qsizetype unreachable = 0; // logs of the execution whose records do not open
    qsizetype walked = 0;      // logs the GUI thread has heard of, done or not
    int taken = 0;             // the walk's hand-overs taken in so far
    qsizetype completed = 0;
    QSet<QUuid> completedIDs; // the logs whose step was undone or redone
    UndoRedoLeftBehind leftBehind;
    std::optional<OrganizationFailure> firstError;
    // Every slice's log states are in the journal and on the disk: the walk's outcome is durable without
    // a state file written for it. Set by the walk before it finishes, read once it has.
    bool isJournaledDurably = false;

    // The state each log of a slice is left in: undone, redone, or neither once its file is gone. A log
    // whose redo was left alone stays undone: its item never went back to the destination.
    QMap<QUuid, OperationLogStateOverride> overrides(const UndoRedoBatchOutcome &slice, const QDateTime &now) const
    {
        QMap<QUuid, OperationLogStateOverride> overrides;
        for (const UndoRedoFileResult &result : slice.results) {
            const OperationLog *log = requested(result.logID);
            if (!log) continue;
            overrides.insert(log->id, isRedo ? OperationLogStateOverride{true, false, urlPath(log->sourceURL),
                                                                         urlPath(result.restoredURL), std::nullopt}
                                             : OperationLogStateOverride{false, true, urlPath(result.restoredURL),
                                                                         urlPath(log->destinationURL), now});
        }
        for (const QList<QUuid> &leftAlone : {slice.missingLogIDs, slice.changedLogIDs, slice.keptLogIDs})
            for (const QUuid &id : leftAlone)
                if (const OperationLog *log = requested(id))
                    overrides.insert(id, {false, false, urlPath(log->sourceURL), urlPath(log->destinationURL),
                                          isRedo ? std::optional(log->undoneAt.value_or(now)) : std::nullopt});
        return overrides;
    }

    // The log as it was when the request was made.
    const OperationLog *requested(const QUuid &id) const
    {
        const auto position = transactionPositions.constFind(id);
        return position == transactionPositions.cend() ? nullptr : &transaction.at(*position);
    }
};

// One slice as the walk hands it over: what it did, the states its logs are left in, and the journal
// record holding those (0: none was written).
struct ZavikStore::UndoRedoSlice {
    UndoRedoBatchOutcome outcome;
    QMap<QUuid, OperationLogStateOverride> overrides;
    quint64 journalSequence = 0;
    bool isStart = false; // handed over before the first file moves, the transaction complete
    // Some log states of a slice taken in with this one have no journal record: the state is saved whole.
    bool lacksJournalRecord = false;

    bool isEmpty() const
    {
        return outcome.results.isEmpty() && outcome.missingLogIDs.isEmpty() && outcome.changedLogIDs.isEmpty() &&
               outcome.keptLogIDs.isEmpty();
    }

    // The next slice of the walk taken in with this one.
    void take(const UndoRedoSlice &next)
    {
        if (!next.isEmpty() && !next.journalSequence) lacksJournalRecord = true;
        outcome.results.append(next.outcome.results);
        outcome.missingLogIDs.append(next.outcome.missingLogIDs);
        outcome.changedLogIDs.append(next.outcome.changedLogIDs);
        outcome.keptLogIDs.append(next.outcome.keptLogIDs);
        if (next.outcome.firstError) {
            outcome.firstError = next.outcome.firstError;
            outcome.failedLogID = next.outcome.failedLogID;
        }
        overrides.insert(next.overrides);
        journalSequence = std::max(journalSequence, next.journalSequence);
    }
};

namespace {

QString assignmentKey(const QUrl &url)
{
    return standardizedFileURL(url).toString();
}

// The transaction's logs whose step was done, then the others, each part in its order.
QList<OperationLog> doneFirst(const QList<OperationLog> &transaction, const QSet<QUuid> &doneIDs)
{
    QList<OperationLog> ordered;
    ordered.reserve(transaction.size());
    for (const bool done : {true, false})
        for (const OperationLog &log : transaction)
            if (doneIDs.contains(log.id) == done) ordered.append(log);
    return ordered;
}

} // namespace

std::optional<ZavikStore::UndoRedoScope> ZavikStore::undoScope(const QList<OperationLog> &transaction)
{
    if (transaction.isEmpty()) return std::nullopt;
    if (const auto batch = transaction.first().executionBatchID) return UndoRedoScope{true, *batch};
    return snapshotScope(transaction);
}

std::optional<ZavikStore::UndoRedoScope> ZavikStore::snapshotScope(const QList<OperationLog> &transaction)
{
    if (transaction.isEmpty() || !transaction.first().snapshotID) return std::nullopt;
    return UndoRedoScope{false, *transaction.first().snapshotID};
}

void ZavikStore::undoLast()
{
    verifyStoreThread("undoLast");
    QList<OperationLog> transaction = latestUndoTransaction(m_logs);
    if (transaction.isEmpty() || m_isUndoRedoInFlight) return;
    const auto scope = undoScope(transaction);
    startUndoRedo(std::move(transaction), false, scope);
}

void ZavikStore::redoLast()
{
    verifyStoreThread("redoLast");
    QList<OperationLog> transaction = latestRedoTransaction();
    if (transaction.isEmpty() || m_isUndoRedoInFlight) return;
    const auto scope = snapshotScope(transaction);
    startUndoRedo(std::move(transaction), true, scope);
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
    m_undoToastKeptForUndoID = m_undoToast->id;
    if (m_isUndoRedoInFlight) return;
    startUndoRedo(std::move(transaction), false, UndoRedoScope{false, m_undoToast->snapshotID});
}

bool ZavikStore::undoLatestTransaction(const QUuid &logID)
{
    verifyStoreThread("undoLatestTransaction");
    const QList<OperationLog> transaction = latestUndoTransaction(m_logs);
    if (std::ranges::find(transaction, logID, &OperationLog::id) == transaction.cend()) return false;
    undoLast();
    return true;
}

void ZavikStore::startUndoRedo(QList<OperationLog> transaction, bool isRedo, std::optional<UndoRedoScope> scope)
{
    m_isUndoRedoInFlight = true;
    auto run = std::make_shared<UndoRedoRun>(std::move(transaction), isRedo);
    // Written by the walk before it finishes, read once it has.
    struct SuppressedPaths {
        QStringList begun;
        QStringList landed;
    };
    auto suppressed = std::make_shared<SuppressedPaths>();

    auto promise = std::make_shared<QPromise<UndoRedoSlice>>();
    auto *watcher = new QFutureWatcher<UndoRedoSlice>(this);
    // Whatever the walk has handed over by the time the GUI thread looks is taken in at once: a walk faster
    // than the GUI thread queues its slices, and one turn of the event loop working through them one by one,
    // each applied to the history and announced on its own, shows the status line only at its end.
    connect(watcher, &QFutureWatcherBase::resultsReadyAt, this, [this, run, watcher](int, int) {
        const int available = watcher->future().resultCount();
        if (run->taken >= available) return;
        UndoRedoSlice slice;
        for (; run->taken < available; ++run->taken) {
            const UndoRedoSlice &next = watcher->resultAt(run->taken);
            if (next.isStart) showUndoRedoStart(*run);
            else slice.take(next);
        }
        run->completed += applyUndoRedoSlice(*run, slice);
        for (const UndoRedoFileResult &result : slice.outcome.results)
            run->completedIDs.insert(result.logID);
        run->leftBehind.note(slice.outcome);
        run->walked += slice.outcome.results.size() + slice.outcome.missingLogIDs.size() +
                       slice.outcome.changedLogIDs.size() + slice.outcome.keptLogIDs.size();
        if (slice.outcome.firstError) run->firstError = slice.outcome.firstError;
        if (run->walked > 0 && run->transaction.size() >= undoRedoProgressFrom && !slice.outcome.firstError)
            showUndoRedoProgress(*run, run->walked);
    });
    connect(watcher, &QFutureWatcherBase::finished, this, [this, run, watcher, suppressed] {
        watcher->deleteLater();
        m_isUndoRedoInFlight = false;
        endStatusProgress(StatusLine::Work::undoRedo);
        endSuppressingSelfGeneratedEventPaths(suppressed->begun, suppressed->landed);
        // A durable journal already holds the outcome: the state file takes it in with the next save (the
        // refresh scan's, or the one scheduled here), off the user's way.
        if (run->isJournaledDurably)
            scheduleOperationStateSave();
        else
            saveState();
        reportUndoRedoOutcome(run->isRedo, doneFirst(run->transaction, run->completedIDs), run->completedIDs.size(),
                              run->firstError, run->leftBehind, run->unreachable);
    });
    watcher->setFuture(promise->future());
    promise->start();

    // What the ledger is asked about the rest of the execution, as things stand at the request.
    struct LedgerQuestion {
        std::shared_ptr<OperationLedgerStore> ledger;
        UndoRedoScope scope;
        QList<OperationLog> history;
        QMap<QUuid, OperationLogStateOverride> overrides;
        std::optional<qint64> recordedCompleted;
        QFuture<void> handedOver; // the newest hand-over of logs to the ledger, sealed and written
    };
    std::optional<LedgerQuestion> question;
    if (scope && m_operationLedgerStore) {
        std::optional<qint64> recordedCompleted;
        if (const auto batch = std::ranges::find(m_operationBatches, scope->id, &OperationBatchRecord::id);
            scope->isBatch && batch != m_operationBatches.cend())
            recordedCompleted = batch->completedCount;
        question = LedgerQuestion{m_operationLedgerStore, *scope,           m_logs, m_logStateOverrides,
                                  recordedCompleted,      m_lastLedgerWrite};
    }
    // Each slice's new log states are journaled by the walk itself as soon as its files have moved, so a
    // crash leaves the state at most one slice behind without the walk waiting for the whole state to be
    // written. Only beside a state this process has read: after a failed load the file is not ours.
    std::shared_ptr<LogStateJournal> journal = m_stateStore->isStateNotLoaded() ? nullptr : m_logStateJournal;
    runUserInitiated([promise, suppressed, run, journal, now = m_dependencies.now, store = QPointer<ZavikStore>(this),
                      storeThread = thread(), question = std::move(question), service = executionService(), isRedo,
                      quitting = m_quitting] {
        if (question) {
            // A run just ended may still be on its way to the ledger.
            QFuture<void>(question->handedOver).waitForFinished();
            LedgerTransaction completed = transactionFromLedger(
                run->transaction, isRedo, question->scope.isBatch, question->scope.id, *question->ledger,
                question->history, question->overrides, question->recordedCompleted);
            run->unreachable = completed.unreachable;
            if (completed.logs.size() != run->transaction.size()) run->take(std::move(completed.logs));
        }
        promise->addResult(UndoRedoSlice{{}, {}, 0, true});
        // Redo repeats the operations in the order they were first made.
        QList<OperationLog> walked = run->transaction;
        if (isRedo) std::ranges::reverse(walked);
        // Each log's source and destination are held before the first file moves.
        QList<QUrl> touched;
        touched.reserve(walked.size() * 2);
        for (const OperationLog &log : walked)
            touched << log.sourceURL << log.destinationURL;
        suppressed->begun = selfGeneratedOperationPaths(touched);
        holdSelfGeneratedEventPathsFromWorker(store, storeThread, suppressed->begun);
        QList<QUrl> restored;
        bool isEveryStateJournaled = journal != nullptr;
        UndoRedoExecutor::Slicing slicing;
        slicing.maximumLogs = undoRedoSliceLogs;
        slicing.maximumDuration = undoRedoSliceDuration;
        // A quit waits for the file under way only; the rest stays as it is, undoable or redoable again.
        slicing.stopBefore = [&quitting] { return quitting.isCancelled(); };
        slicing.deliver = [&](const UndoRedoBatchOutcome &outcome) {
            for (const UndoRedoFileResult &result : outcome.results)
                restored.append(result.restoredURL);
            UndoRedoSlice slice{outcome, run->overrides(outcome, now()), 0};
            // A record that cannot be written leaves this slice to the state saves that follow it.
            if (journal && !slice.overrides.isEmpty()) {
                if (const auto sequence = journal->append(slice.overrides))
                    slice.journalSequence = *sequence;
                else
                    isEveryStateJournaled = false;
            }
            promise->addResult(std::move(slice));
        };
        if (isRedo)
            UndoRedoExecutor::performFileSystemRedo(walked, service, slicing);
        else
            UndoRedoExecutor::performFileSystemUndo(walked, service, slicing);
        suppressed->landed = landedSelfGeneratedOperationPaths(suppressed->begun, restored);
        // One wait for the disk at the end, on this thread: the outcome is then as durable as a state
        // file written for it would make it, and the user does not wait for that file.
        run->isJournaledDurably = isEveryStateJournaled && journal->flush();
        promise->finish();
    });
}

qsizetype ZavikStore::applyUndoRedoSlice(const UndoRedoRun &run, const UndoRedoSlice &slice)
{
    verifyStoreThread("applyUndoRedoSlice");
    const UndoRedoBatchOutcome &outcome = slice.outcome;
    if (slice.isEmpty()) return 0;
    // Results are matched to the live logs, which may have changed since the request. A slice's logs
    // stand together, mostly near the top: the search stops once each has been found.
    QSet<QUuid> wanted;
    for (const UndoRedoFileResult &result : outcome.results)
        wanted.insert(result.logID);
    for (const QList<QUuid> &leftAlone : {outcome.missingLogIDs, outcome.changedLogIDs, outcome.keptLogIDs})
        for (const QUuid &id : leftAlone)
            wanted.insert(id);
    QHash<QUuid, qsizetype> positions;
    for (qsizetype position = 0; position < m_logs.size() && positions.size() < wanted.size(); ++position) {
        const QUuid &id = m_logs.at(position).id;
        if (wanted.contains(id) && !positions.contains(id)) positions.insert(id, position);
    }
    const QList<FileTagAssignment> assignmentsBefore = m_fileTagAssignments;
    // Changed copies of the slice's logs only: the history is changed in place, never copied whole.
    QHash<qsizetype, OperationLog> changed;
    // The log's override recorded, and its changed copy with the slice's flags; no copy for a log the
    // history no longer holds, whose override the next launch lays over the ledger's copy.
    const auto changing = [&](const QUuid &id) -> OperationLog * {
        const auto stateOverride = slice.overrides.constFind(id);
        if (stateOverride == slice.overrides.cend()) return nullptr;
        m_logStateOverrides.insert(id, *stateOverride);
        const auto found = positions.constFind(id);
        if (found == positions.cend()) return nullptr;
        auto entry = changed.find(*found);
        if (entry == changed.end()) entry = changed.insert(*found, m_logs.at(*found));
        entry->canUndo = stateOverride->canUndo;
        entry->canRedo = stateOverride->canRedo;
        entry->undoneAt = stateOverride->undoneAt;
        return &*entry;
    };
    qsizetype completed = 0;
    for (const UndoRedoFileResult &result : outcome.results) {
        const OperationLog *log = run.requested(result.logID);
        if (!log) continue;
        OperationLog *stored = changing(result.logID);
        if (run.isRedo) {
            redoTagState(*log, result.restoredURL);
            if (stored) stored->destinationURL = result.restoredURL;
        } else {
            undoTagState(*log);
            if (engine::isRelocating(log->actionKind))
                migrateLocalTagAssignments(log->destinationURL, result.restoredURL);
            if (stored) stored->sourceURL = result.restoredURL;
        }
        ++completed;
    }
    // A file that is gone cannot be undone or redone again: asking once more would stop there again. The
    // reason goes with the log into the ledger, so its locked row keeps saying why after a restart.
    QList<OperationLog> leftWithReason;
    for (const QUuid &id : outcome.missingLogIDs)
        if (OperationLog *stored = changing(id)) {
            stored->errorMessage = missingFileReason(run.isRedo, *stored);
            leftWithReason.append(*stored);
        }
    const QString reason = changedFileReason(run.isRedo);
    for (const QUuid &id : outcome.changedLogIDs)
        if (OperationLog *stored = changing(id)) {
            stored->errorMessage = reason;
            leftWithReason.append(*stored);
        }
    // A copy kept for its gone original says so on its row, which names no place the file went back to.
    for (const QUuid &id : outcome.keptLogIDs)
        if (OperationLog *stored = changing(id)) {
            stored->errorMessage = keptCopyReason();
            leftWithReason.append(*stored);
        }
    replaceLogsAt(changed);
    if (!leftWithReason.isEmpty()) writeToLedger(leftWithReason, true);
    m_historicalMetricsCache.reset();
    m_appliedJournalSequence = std::max(m_appliedJournalSequence, slice.journalSequence);
    // The journal holds the slice's log states already; the whole state is written for what it lacks
    // (local tags that followed the files). Writing, or even encoding, it for every slice would take the
    // processor and the disk from the walk's moves.
    if (!slice.journalSequence || slice.lacksJournalRecord || !m_fileTagAssignments.isSharedWith(assignmentsBefore))
        saveState();
    return completed;
}

void ZavikStore::showUndoRedoStart(const UndoRedoRun &run)
{
    verifyStoreThread("showUndoRedoStart");
    // Said before the first file moves, and said again when the walk ends.
    if (run.unreachable > 0) setLastError(unreachableLogsText(run.isRedo, run.unreachable, false));
    if (run.transaction.size() >= undoRedoProgressFrom) showUndoRedoProgress(run, 0);
}

void ZavikStore::showUndoRedoProgress(const UndoRedoRun &run, qsizetype walked)
{
    showStatusProgress(StatusLine::Work::undoRedo,
                       ZavikLocalizer::phrase(run.isRedo ? QStringLiteral("正在重做：%d / %d 个文件")
                                                         : QStringLiteral("正在撤销：%d / %d 个文件"),
                                              m_appLanguage, {qlonglong(walked), qlonglong(run.transaction.size())}));
}

QString ZavikStore::unreachableLogsText(bool isRedo, qsizetype unreachable, bool isDone) const
{
    const QString phrase = isDone ? (isRedo ? QStringLiteral("本次运行有 %d 个文件的记录无法读取，未能重做")
                                            : QStringLiteral("本次运行有 %d 个文件的记录无法读取，未能撤销"))
                                  : (isRedo ? QStringLiteral("本次运行有 %d 个文件的记录无法读取，将无法重做")
                                            : QStringLiteral("本次运行有 %d 个文件的记录无法读取，将无法撤销"));
    return ZavikLocalizer::phrase(phrase, m_appLanguage, {qlonglong(unreachable)});
}

void ZavikStore::UndoRedoLeftBehind::note(const UndoRedoBatchOutcome &outcome)
{
    for (const QUuid &id : outcome.missingLogIDs)
        missing.insert(id);
    for (const QUuid &id : outcome.changedLogIDs)
        changed.insert(id);
    for (const QUuid &id : outcome.keptLogIDs)
        kept.insert(id);
    if (outcome.firstError) failed = outcome.failedLogID;
}

QString ZavikStore::missingFileReason(bool isRedo, const OperationLog &log) const
{
    const QString phrase = isRedo ? QStringLiteral("已不在原来的位置，无法重做")
                           : log.actionKind == RuleActionKind::moveToTrash ? QStringLiteral("已不在废纸篓中，无法撤销")
                                                                           : QStringLiteral("已不在整理后的位置，无法撤销");
    return ZavikLocalizer::phrase(phrase, m_appLanguage);
}

std::optional<QString> ZavikStore::leftBehindText(bool isRedo, const QList<OperationLog> &left,
                                                  const std::optional<OrganizationFailure> &firstError,
                                                  const UndoRedoLeftBehind &leftBehind) const
{
    // The step that stopped the walk first; else a copy kept for its gone original, which the user would not
    // look for after an undo; else the first item found gone or changed, in list order.
    const OperationLog *named = nullptr;
    QString reason;
    if (firstError && leftBehind.failed) {
        const auto failed = std::ranges::find(left, *leftBehind.failed, &OperationLog::id);
        if (failed != left.cend()) {
            named = &*failed;
            reason = firstError->localizedDescription(m_appLanguage);
        }
    }
    if (!named)
        if (const auto kept =
                std::ranges::find_if(left, [&](const OperationLog &log) { return leftBehind.kept.contains(log.id); });
            kept != left.cend()) {
            named = &*kept;
            reason = keptCopyReason();
        }
    for (auto log = left.cbegin(); !named && log != left.cend(); ++log) {
        if (leftBehind.missing.contains(log->id)) reason = missingFileReason(isRedo, *log);
        else if (leftBehind.changed.contains(log->id)) reason = changedFileReason(isRedo);
        else continue;
        named = &*log;
    }
    if (!named) return std::nullopt;
    const QString name = zavik::displayedName(urlPath(named->sourceURL));
    const qint64 more = std::max<qint64>(organizedItemCount(left).items - 1, 0);
    if (more == 0) return ZavikLocalizer::phrase(QStringLiteral("“%@”：%@"), m_appLanguage, {name, reason});
    return ZavikLocalizer::phrase(QStringLiteral("“%@”：%@（另有 %d 项未完成）"), m_appLanguage, {name, reason, more});
}

QString ZavikStore::keptCopyReason() const
{
    return OrganizationServiceError::originalGone({}).localizedDescription(m_appLanguage);
}

QString ZavikStore::changedFileReason(bool isRedo) const
{
    return ZavikLocalizer::phrase(
        isRedo ? QStringLiteral("文件已被修改，未重做") : QStringLiteral("文件已被修改，未撤销"), m_appLanguage);
}

// The caller has saved the outcome, or made sure it is saved soon.
// `transaction`: the logs done first, then those not done; `done`: how many are done. Steps decide whether
// all is done; the user is told of files, each once however many of its steps (a pipeline's rename, move
// and tag) were taken back or done again. `unreachable`: logs of the run whose records did not open.
void ZavikStore::reportUndoRedoOutcome(bool isRedo, const QList<OperationLog> &transaction, qsizetype doneCount,
                                       const std::optional<OrganizationFailure> &firstError,
                                       const UndoRedoLeftBehind &leftBehind, qsizetype unreachable)
{
    const bool changed = !leftBehind.changed.isEmpty();
    verifyStoreThread("reportUndoRedoOutcome");
    // Whatever else is said, the files the walk could not take stay said.
    const auto tellUnreachable = qScopeGuard([&] {
        if (unreachable <= 0) return;
        const QString text = unreachableLogsText(isRedo, unreachable, true);
        setLastError(m_lastError ? *m_lastError + QLatin1Char('\n') + text : text);
    });
    m_historicalMetricsCache.reset();
    const QList<OperationLog> done = transaction.first(std::clamp<qsizetype>(doneCount, 0, transaction.size()));
    const QList<OperationLog> left = transaction.mid(done.size());
    const OrganizedItemCount doneItems = organizedItemCount(done);
    const qint64 completed = doneItems.items;
    if (left.isEmpty()) {
        // Every item went back or again: a clean-up's folders are named as folders, not as files.
        const qint64 folders = doneItems.folders;
        setStatusMessage(
            ZavikLocalizer::phrase(undoRedoPhrase(isRedo, completed, folders), m_appLanguage, {completed}));
        setLastError(std::nullopt);
        // Said where a run says it, whoever asked (history, toast, the command line); it replaces the undone
        // run's toast. A redo's toast undoes through the run's snapshot again.
        showUndoToast(completed, transaction.isEmpty() ? QUuid() : transaction.first().snapshotID.value_or(QUuid()),
                      OperationExecutionOrigin::manual, isRedo ? UndoToastKind::redone : UndoToastKind::undone,
                      folders);
        scanAll(ScanTrigger::stateRefresh);
        return;
    }
    scanAll(ScanTrigger::stateRefresh);
    // Nothing went back, and a copy was kept for its gone original: named, after the step that stopped the
    // walk if one did.
    if (completed == 0 && !leftBehind.kept.isEmpty())
        if (const std::optional<QString> keptText = leftBehindText(isRedo, left, firstError, leftBehind)) {
            setLastError(*keptText);
            return;
        }
    if (completed == 0) {
        setLastError(firstError ? firstError->localizedDescription(m_appLanguage)
                     : changed  ? changedFileReason(isRedo)
                               : ZavikLocalizer::phrase(isRedo ? QStringLiteral("重做失败，文件可能已被移动或删除")
                                                               : QStringLiteral("撤销失败，文件可能已被移动或删除"),
                                                        m_appLanguage));
        return;
    }
    // What was done, said as a completed undo says it (folders as folders), then the first item left behind
    // and why.
    if (const std::optional<QString> leftText = leftBehindText(isRedo, left, firstError, leftBehind)) {
        const QString doneText =
            ZavikLocalizer::phrase(undoRedoPhrase(isRedo, completed, doneItems.folders), m_appLanguage, {completed});
        setLastError(ZavikLocalizer::phrase(QStringLiteral("%@；%@"), m_appLanguage, {doneText, *leftText}));
        return;
    }
    // Nothing left for a reason of its own (the walk was given up): the count not done.
    const QString rest = firstError ? firstError->localizedDescription(m_appLanguage)
                         : changed  ? changedFileReason(isRedo)
                                    : ZavikLocalizer::phrase(QStringLiteral("%d"), m_appLanguage,
                                                             {qint64(organizedItemCount(left).items)});
    setLastError(ZavikLocalizer::phrase(isRedo ? QStringLiteral("已重做 %d 个文件，剩余项目未完成：%@")
                                               : QStringLiteral("已撤销 %d 个文件，剩余项目未完成：%@"),
                                        m_appLanguage, {completed, rest}));
}

void ZavikStore::applyUndoResults(const QList<OperationLog> &transaction, const UndoRedoBatchOutcome &outcome)
{
    verifyStoreThread("applyUndoResults");
    const UndoRedoRun run(transaction, false);
    const UndoRedoSlice slice{outcome, run.overrides(outcome, m_dependencies.now()), 0};
    // A slice without a journal record is saved whole as it is applied.
    applyUndoRedoSlice(run, slice);
    QSet<QUuid> completedIDs;
    for (const UndoRedoFileResult &result : outcome.results)
        completedIDs.insert(result.logID);
    UndoRedoLeftBehind leftBehind;
    leftBehind.note(outcome);
    reportUndoRedoOutcome(false, doneFirst(transaction, completedIDs), completedIDs.size(), outcome.firstError,
                          leftBehind);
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
