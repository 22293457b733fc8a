/*
 * Checks how a store takes up what an earlier process left behind: batches cut off midway, moves
 * made but never logged, damaged files, and rules in an outdated shape. Most launch tests write
 * ledger rows, logs and a state through the fixture's first store, reopen the fixture on the same
 * data and call startUp. Part of the start-up work is finished when that call returns; the ledger
 * reconciliation arrives later, so tests wait for it with the event loop running. Before saved
 * data is read back, settle lets pending work finish. The remaining tests call the merge,
 * migration, repair and state steps directly on a fresh store.
 */
#include "store/support_store_fixture.h"

#include "model/zavik_localizer.h"
#include "persistence/local_sealing.h"
#include "persistence/snapshot_store.h"
#include "store/support_files.h"

#include <QMetaMethod>
#include <QSignalSpy>
#include <QtTest>

using namespace zavik;

namespace {

using Overrides = QMap<QUuid, OperationLogStateOverride>;

// Test times differ only in the minute, which must stay within 0 to 59 for QTime to be valid; a
// larger minute means a newer record.
QDateTime at(int minute)
{
    return QDateTime(QDate(2026, 2, 1), QTime(10, minute), Qt::UTC);
}

// The total of 9 matches no set of logs used here, so a test can tell a total that was kept from
// one that was counted anew.
OperationBatchRecord batch(int minute, OperationBatchStatus status = OperationBatchStatus::running)
{
    OperationBatchRecord record;
    record.createdAt = record.updatedAt = at(minute);
    record.status = status;
    record.totalCount = 9;
    return record;
}

// Logs made here share one pair of paths, so tests tell them apart by id or time; a test about a
// particular file replaces both URLs.
OperationLog ledgerLog(int minute, OperationLogOutcome outcome = OperationLogOutcome::completed,
                       std::optional<QUuid> batchID = std::nullopt)
{
    OperationLog record;
    record.createdAt = at(minute);
    record.outcome = outcome;
    record.executionBatchID = batchID;
    record.sourceURL = QUrl::fromLocalFile(QStringLiteral("/home/u/a.txt"));
    record.destinationURL = QUrl::fromLocalFile(QStringLiteral("/home/u/b/a.txt"));
    return record;
}

// Comparing ids keeps an order check independent of flags and paths, which a launch may change
// through overrides.
QList<QUuid> ids(const QList<OperationLog> &logs)
{
    QList<QUuid> result;
    for (const OperationLog &entry : logs)
        result.append(entry.id);
    return result;
}

// Writes what a previous run left: ledger rows, logs and a state file; then launches a new store on it
// and waits for the reconciliation, which always finds the logs.
struct PreviousRun {
    // Rows for the batch ledger, which is stored apart from the state; a batch may be in either
    // place or in both, and the launch has to bring the two together.
    QList<OperationBatchRecord> ledgerBatches;
    QList<OperationBatchRecord> stateBatches;
    QList<OperationLog> ledgerLogs;
    // Keyed by log id. An override replaces the undo and redo flags and the paths of the log the
    // ledger holds.
    Overrides overrides;
    QList<OrganizationRule> rules;
    // True by default, so a launch leaves the rules' background permission alone unless a test
    // asks for the repair.
    bool repairedBefore = true;
};

// Must run before reopen, since it writes through the fixture's current store. A failed QVERIFY in
// here leaves only this helper: the test is marked as failed but goes on in its caller.
void writePreviousRun(StoreFixture &f, const PreviousRun &run)
{
    ZavikStore &writer = *f.store;
    for (const OperationBatchRecord &record : run.ledgerBatches)
        QVERIFY(writer.operationBatchLedgerStore()->upsert(record));
    for (const OperationLog &entry : run.ledgerLogs)
        writer.operationLedgerStore().appendAsynchronously(entry);
    // The appends above are asynchronous; without this wait the next store could read the ledger
    // before the last rows are in it.
    writer.operationLedgerStore().waitForPendingAppends();
    PersistedAppState state;
    state.operationBatches = run.stateBatches;
    state.logStateOverrides = run.overrides;
    state.rules = run.rules;
    state.backgroundRulePermissionsRepaired = run.repairedBefore;
    QVERIFY(writer.stateStore().save(state));
}

// The move of a new file "a.txt" of three bytes from Downloads into Sorted, the file written and the folder
// made.
OrganizationPlan moveOfANewFile(StoreFixture &f)
{
    const QString source = f.root.filePath(QStringLiteral("home/Downloads/a.txt"));
    const QString destination = f.root.filePath(QStringLiteral("home/Sorted/a.txt"));
    QDir().mkpath(QFileInfo(destination).path());
    // QVERIFY returns without a value and so cannot be used in a function that returns a plan;
    // qFatal ends the run instead.
    if (!zavik::PrivateFiles::writeAtomically(source, "abc")) qFatal("cannot write the file to move");
    OrganizationPlan plan;
    plan.file.url = plan.sourceURL = QUrl::fromLocalFile(source);
    plan.file.name = QStringLiteral("a.txt");
    // Has to agree with the three bytes written above, as the size is part of what the plan says
    // about the file.
    plan.file.byteSize = 3;
    plan.destinationURL = QUrl::fromLocalFile(destination);
    return plan;
}

// The logs of a reopened store are empty until the reconciliation delivers them, so the previous
// run needs at least one ledger log or this times out. Callers read the batches straight
// afterwards and thus count on them being settled by the time the logs appear.
void awaitReconciliation(ZavikStore &store)
{
    QTRY_VERIFY(!store.logs().isEmpty());
}

// A rule in words: primary action, steps, then the further conditions.
QString shape(const OrganizationRule &rule)
{
    // Ids, names and switches are left out, so two rules compare equal here when they match and do
    // the same; a negated condition gets a leading exclamation mark.
    QStringList parts{rawValue(rule.conditionKind) + ' ' + rule.conditionValue,
                      rawValue(rule.actionKind) + ' ' + rule.actionValue};
    for (const RuleActionStep &step : rule.actionSteps)
        parts.append(rawValue(step.kind) + ' ' + step.value);
    for (const RuleCondition &condition : rule.additionalConditions)
        parts.append(
            QStringLiteral("%1%2 %3").arg(condition.isNegated ? "!" : "", rawValue(condition.kind), condition.value));
    return parts.join(QStringLiteral(" | "));
}

const QString renameTemplate = QStringLiteral("{date}-{name}.{ext}");
// Shared by the rule builders and the expected shapes. Some functions have a local variable of the
// same name, which hides this one.
const QString destination = QStringLiteral("/home/u/Pictures/Screenshots");

OrganizationRule pipelineRule(const QString &name, const QString &tag, bool oldShape)
{
    OrganizationRule rule;
    rule.name = name;
    rule.conditionKind = RuleConditionKind::sourceApplication;
    // The expected shape repeats this value letter for letter, so a migration has to leave its
    // mixed case as the user typed it.
    rule.conditionValue = QStringLiteral("cleanshot x, SHOTTR");
    rule.additionalConditions = {RuleCondition{.kind = RuleConditionKind::category, .value = QStringLiteral("图片")}};
    // The old shape sets a local tag first, then renames and moves. The other one renames, moves
    // and sets a Finder tag last, but still lacks the two negated conditions that the migration
    // adds.
    if (oldShape) {
        rule.actionKind = RuleActionKind::assignLocalTag;
        rule.actionValue = tag;
        rule.actionSteps = {RuleActionStep{.kind = RuleActionKind::renameWithTemplate, .value = renameTemplate},
                            RuleActionStep{.kind = RuleActionKind::moveToFolder, .value = destination}};
    } else {
        rule.actionKind = RuleActionKind::renameWithTemplate;
        rule.actionValue = renameTemplate;
        rule.actionSteps = {RuleActionStep{.kind = RuleActionKind::moveToFolder, .value = destination},
                            RuleActionStep{.kind = RuleActionKind::assignFinderTag, .value = tag}};
    }
    return rule;
}

QString migratedPipeline(const QString &tag)
{
    // The two negated conditions at the end stop the rule from matching files that already have
    // the tag or already lie in the destination. Markers %5 and %7 occur twice, because the folder
    // and the tag are used both as an action and as an exclusion.
    return QStringLiteral("%1 cleanshot x, SHOTTR | %2 %3 | %4 %5 | %6 %7 | %8 图片 | !%9 %7 | !%10 %5")
        .arg(rawValue(RuleConditionKind::sourceApplication), rawValue(RuleActionKind::renameWithTemplate),
             renameTemplate, rawValue(RuleActionKind::moveToFolder), destination,
             rawValue(RuleActionKind::assignFinderTag), tag, rawValue(RuleConditionKind::category),
             rawValue(RuleConditionKind::finderTag), rawValue(RuleConditionKind::folderPathContains));
}

OrganizationRule archiveRule(const QString &name, RuleActionKind action)
{
    OrganizationRule rule;
    rule.name = name;
    rule.conditionKind = RuleConditionKind::nameContains;
    // The spaces around the word belong to the stored value; the migration has to recognize it all
    // the same, since the rows that move a file expect it to be replaced by the full keyword list.
    rule.conditionValue = QStringLiteral(" 截屏 ");
    rule.actionKind = action;
    rule.actionValue = destination;
    return rule;
}

// The first kind becomes the primary action and the rest become steps, so the list must not be
// empty. It is passed by value, and takeFirst shortens only this copy.
OrganizationRule backgroundRule(QList<RuleActionKind> kinds, bool enabled = true)
{
    OrganizationRule rule;
    rule.isEnabled = enabled;
    rule.actionKind = kinds.takeFirst();
    for (const RuleActionKind kind : kinds)
        rule.actionSteps.append(RuleActionStep{.kind = kind, .value = QStringLiteral("x")});
    // Starts without the permission, so that a granted one can only come from the repair.
    rule.allowsBackgroundExecution = false;
    return rule;
}

} // namespace

// The alias is needed here: the macro takes one argument, and the comma inside the QMap type would
// split it in two.
Q_DECLARE_METATYPE(Overrides)

class TestStoreLaunch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A batch still running when the previous run ended becomes interrupted, with counts from the ledger.
    void interruptedBatches_data()
    {
        QTest::addColumn<bool>("inLedger");
        QTest::addColumn<bool>("inState");
        QTest::addColumn<bool>("openedThisRun");

        QTest::newRow("in the ledger and the state") << true << true << false;
        QTest::newRow("in the ledger only") << true << false << false;
        QTest::newRow("in the state only") << false << true << false;
        // The batch looks just like a leftover in both places; only the note made after startUp
        // marks it as this run's own.
        QTest::newRow("opened by this run meanwhile") << true << true << true;
    }

    void interruptedBatches()
    {
        QFETCH(bool, inLedger);
        QFETCH(bool, inState);
        QFETCH(bool, openedThisRun);
        StoreFixture f;
        const OperationBatchRecord finished = batch(1, OperationBatchStatus::completed);
        const OperationBatchRecord running = batch(2);
        PreviousRun run;
        // Two completed, one failed, one skipped and one interrupted: the expected counts are 2, 1
        // and 2, because an interrupted file is counted among the skipped ones.
        for (const auto outcome :
             {OperationLogOutcome::completed, OperationLogOutcome::completed, OperationLogOutcome::failed,
              OperationLogOutcome::skipped, OperationLogOutcome::interrupted})
            run.ledgerLogs.append(ledgerLog(3, outcome, running.id));
        if (inLedger) run.ledgerBatches = {running};
        // The finished batch comes first in the state, so a running one that is also there sits at
        // index 1, while one known only to the ledger is put in front at index 0.
        run.stateBatches = {finished};
        if (inState) run.stateBatches.append(running);
        writePreviousRun(f, run);

        ZavikStore &store = f.reopen();
        store.startUp();
        // Has to come after startUp and before the wait, so that the batch is known as this run's
        // own when the reconciliation's result is looked at.
        if (openedThisRun) store.noteOperationBatchOpened(running.id);
        awaitReconciliation(store);

        const QList<OperationBatchRecord> batches = store.operationBatches();
        QCOMPARE(batches.size(), 2);
        const qsizetype index = inState ? 1 : 0; // changed in place, else put in front
        const OperationBatchRecord &result = batches.at(index);
        QCOMPARE(result.id, running.id);
        // Still 9 although only five logs exist: the launch recounts the outcomes but keeps the
        // planned total.
        QCOMPARE(result.totalCount, 9);
        const auto ledgerRows = store.operationBatchLedgerStore()->allBatches();
        QVERIFY(ledgerRows);
        // A batch found only in the state is marked there and is not added to the ledger.
        QCOMPARE(ledgerRows->size(), inLedger ? 1 : 0);
        if (openedThisRun) {
            // The whole record is compared, so not even the time or a count may change for a batch
            // that is really at work.
            QCOMPARE(result, running);
            QCOMPARE(ledgerRows->first().status, OperationBatchStatus::running);
            return;
        }
        QCOMPARE(result.status, OperationBatchStatus::interrupted);
        QCOMPARE(result.completedCount, 2);
        QCOMPARE(result.failedCount, 1);
        QCOMPARE(result.skippedCount, 2);
        // The time comes from the fixture's clock, which stands still between advances and can
        // therefore be compared exactly.
        QCOMPARE(result.updatedAt, f.time.now());
        // The Chinese text is the key under which the localizer finds the phrase; the stored
        // message is in the language of the store.
        const QString message = QStringLiteral("Zavik 上次在执行期间退出，本批次已标记为中断。");
        QCOMPARE(result.errorMessage, std::optional(ZavikLocalizer::phrase(message, store.appLanguage())));
        if (inLedger) {
            QCOMPARE(ledgerRows->first().status, OperationBatchStatus::interrupted);
            QCOMPARE(ledgerRows->first().skippedCount, 2);
        }
        // The interruption must also reach the state on disk. The save has to be finished before
        // another store is opened to read it.
        f.settle();
        QCOMPARE(f.reopen().stateStore().load(false).value()->operationBatches.at(index).status,
                 OperationBatchStatus::interrupted);
    }

    // A launch that finds a run the last process left unfinished says so on the status line, with the files
    // that run organized; the scan that reviews the folders' changes after the launch leaves it there.
    void aRecoveredRunIsSaidOnTheStatusLine()
    {
        StoreFixture f;
        const OperationBatchRecord running = batch(2);
        PreviousRun run;
        run.ledgerBatches = {running};
        // One completed and one interrupted log, so the status line may speak of one file only.
        run.ledgerLogs = {ledgerLog(3, OperationLogOutcome::completed, running.id),
                          ledgerLog(3, OperationLogOutcome::interrupted, running.id)};
        writePreviousRun(f, run);

        ZavikStore &store = f.reopen();
        store.startUp();
        // Set right after startUp, before the wait below lets the reconciliation's result in, so
        // the recovery is reported in German.
        store.setAppLanguage(ZavikLanguage::german);
        // The batch is only in the ledger, so the list starts out empty; its size is awaited first
        // because first() must not be called on an empty list.
        QTRY_COMPARE(store.operationBatches().size(), 1);
        QTRY_COMPARE(store.operationBatches().first().status, OperationBatchStatus::interrupted);
        const QString recovered = QStringLiteral(
            "Beim letzten Beenden von Zavik unterbrochene Ausführung wiederhergestellt · 1 Datei erledigt");
        QCOMPARE(store.statusMessage(), recovered);
        store.scanAll(ScanTrigger::folderChange);
        // Makes sure that a scan really began; otherwise the wait for its end would pass at once
        // and prove nothing about the status line.
        QVERIFY(store.isScanning());
        QTRY_VERIFY(!store.isScanning());
        QCOMPARE(store.statusMessage(), recovered);
    }

    // A batch killed between a move and its log: the move is found from the batch's snapshot and recorded
    // as done and undoable, but only where the file at the planned place is the very file the batch moved,
    // never a stranger's of the same size that came there in the same second.
    void unrecordedMovesAreRecoveredFromTheSnapshot_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("landedAs"); // where the recovered log puts the file; empty: nothing recovered
        QTest::newRow("moved, not recorded") << "moved"
                                             << "a.txt";
        QTest::newRow("moved the moment the snapshot was written") << "fresh"
                                                                   << "a.txt";
        QTest::newRow("landed under a numbered name beside another file") << "numbered"
                                                                          << "a-1.txt";
        QTest::newRow("landed numbered beside another batch's file of its size, in the same second")
            << "numbered beside a stranger"
            << "a-1.txt";
        QTest::newRow("recorded already") << "logged"
                                          << "";
        QTest::newRow("source still there") << "unmoved"
                                            << "";
        QTest::newRow("changed after the snapshot") << "changed"
                                                    << "";
        QTest::newRow("destination older than the snapshot") << "older"
                                                             << "";
        QTest::newRow("gone, and a stranger of its size at the planned name in the same second") << "stranger"
                                                                                                 << "";
        QTest::newRow("moved there by another batch, which recorded it") << "moved by another batch"
                                                                         << "";
        QTest::newRow("a snapshot that recorded no identity") << "no identity"
                                                              << "";
        // The other batch's file went back to where it came from, and the redo was cut since: the planned
        // place was free for this batch's move.
        QTest::newRow("left by another batch's undone move, its redo cut") << "undone by another batch"
                                                                           << "a.txt";
    }
    // Each row makes the file and a snapshot of the plan, brings the disk into the state its
    // situation names, writes the ledger of a run that was cut off, and launches. The outcome is
    // then read three ways: the batch's completed count, the store's logs and the ledger's own
    // counts.
    void unrecordedMovesAreRecoveredFromTheSnapshot()
    {
        QFETCH(QString, situation);
        QFETCH(QString, landedAs);
        StoreFixture f;
        const OrganizationPlan plan = moveOfANewFile(f);
        const QString source = plan.sourceURL.toLocalFile();
        const QString destination = plan.destinationURL.toLocalFile();
        const QString sorted = QFileInfo(destination).path() + QLatin1Char('/');
        // True for two situations, the stranger alone and the numbered landing beside a stranger;
        // both need a second file of equal size and the same second.
        const bool stranger = situation.contains(u"stranger");
        // Written a minute before the move, or a minute after it for the older destination, or in the same
        // second as the move and the stranger (the snapshot keeps whole seconds).
        const int offset = situation == u"older" ? 60 : situation == u"fresh" || stranger ? 0 : -60;
        // The wall clock and not the fixture's, because the file system stamps the files with real
        // time and the launch compares against that.
        const QDateTime written = QDateTime::currentDateTimeUtc().addSecs(offset);
        // A snapshot of older versions, or one written when the file was elsewhere, has no identity.
        if (situation == u"no identity") QVERIFY(QFile::rename(source, destination));
        // Uses the folder and the sealing key of the fixture's store, so the store launched later
        // can find and open this snapshot. The injected clock sets the time it claims to have been
        // written.
        const auto snapshot =
            SnapshotStore(f.dataPath(QStringLiteral("Snapshots")),
                          zavik::LocalSealing::encrypt(f.store->secureStorage()), [written] { return written; })
                .createSnapshot({plan});
        QVERIFY(snapshot);
        // With no identity the file had already left the source when the snapshot was taken, so
        // there was nothing to record about it.
        QCOMPARE(snapshot->items.first().sourceFile.has_value(), situation != u"no identity");
        // Four bytes instead of the three in the snapshot, so the file that is moved next is no
        // longer the one recorded.
        if (situation == u"changed") writeFile(source, "abcd");
        // Another file took the planned name before the move, which then took the first numbered one.
        if (situation == u"numbered") writeFile(destination, "another");
        // As long as the original "abc", so neither size nor time can tell the two apart.
        if (stranger) writeFile(destination, "xyz");
        // Rows that expect no recovery still need a place for their move, and use the planned one.
        const QString landed = landedAs.isEmpty() ? destination : sorted + landedAs;
        // A rename by QFile does not overwrite, so rows with an occupied planned name have to land
        // under the numbered one.
        if (situation == u"stranger")
            QVERIFY(QFile::remove(source)); // the user deleted it
        else if (situation != u"unmoved" && situation != u"no identity")
            QVERIFY(QFile::rename(source, landed));
        // The snapshot id is the only link from the interrupted batch to the moves it had planned.
        OperationBatchRecord running = batch(1);
        running.snapshotID = snapshot->id;
        PreviousRun run;
        run.ledgerBatches = {running};
        run.ledgerLogs = {ledgerLog(2, OperationLogOutcome::completed, running.id)}; // another file's
        // A log for this very move at minute 3; the batch id decides whether the interrupted batch
        // or another one claims it.
        const auto completedMove = [&](std::optional<QUuid> batchID) {
            OperationLog done = ledgerLog(3, OperationLogOutcome::completed, batchID);
            done.sourceURL = plan.sourceURL;
            done.destinationURL = plan.destinationURL;
            return done;
        };
        if (situation == u"logged") run.ledgerLogs.append(completedMove(running.id));
        // A random id stands for the other batch. Its log accounts for the file at the planned
        // place, which therefore must not be taken for this batch's work.
        if (situation == u"moved by another batch" || situation == u"numbered beside a stranger")
            run.ledgerLogs.append(completedMove(QUuid::createUuid()));
        // Both flags are false and the file's path lies elsewhere: the other batch's move was
        // undone and its redo cut, so its log no longer claims the planned place.
        if (situation == u"undone by another batch") {
            const OperationLog undone = completedMove(QUuid::createUuid());
            run.ledgerLogs.append(undone);
            run.overrides.insert(undone.id, {false, false, f.root.filePath(QStringLiteral("home/Elsewhere/a.txt")),
                                             destination, at(4)});
        }
        writePreviousRun(f, run);

        ZavikStore &store = f.reopen();
        store.startUp();
        QTRY_COMPARE(store.operationBatches().size(), 1);
        QTRY_COMPARE(store.operationBatches().first().status, OperationBatchStatus::interrupted);
        // The other file's log always counts, and the move's own log counts as a second in the
        // recorded case. A recovered move adds one more, so 1 becomes 2.
        const qsizetype logged = situation == u"logged" ? 2 : 1;
        QCOMPARE(store.operationBatches().first().completedCount, logged + (landedAs.isEmpty() ? 0 : 1));
        // Logs the test wrote for this move carry minute 3, so leaving that time out lets only a
        // recovered log match.
        const auto found = std::ranges::find_if(store.logs(), [&](const OperationLog &log) {
            return log.sourceURL == plan.sourceURL && log.createdAt != at(3);
        });
        QCOMPARE(found != store.logs().cend(), !landedAs.isEmpty());
        if (landedAs.isEmpty()) return;
        QCOMPARE(found->destinationURL, QUrl::fromLocalFile(landed));
        QCOMPARE(found->snapshotID, std::optional(snapshot->id));
        // Undo needs the identity of the file as it was organized, so a recovered log has to bring
        // it along and not just the flag.
        QVERIFY(found->canUndo && found->organizedFile);
        // The ledger must hold the recovered log too, or the next launch would find the same move
        // unrecorded again: the other file's and this one make 2.
        QCOMPARE(store.operationLedgerStore().outcomeCounts(running.id).completed, 2);
    }

    // A reconciliation asked for again while the launch's own still runs: the unrecorded move is recovered
    // once, and the store can go while both are under way.
    void aSecondReconciliationRecoversNothingTwice()
    {
        StoreFixture f;
        const OrganizationPlan plan = moveOfANewFile(f);
        const auto snapshot = SnapshotStore(f.dataPath(QStringLiteral("Snapshots")),
                                            zavik::LocalSealing::encrypt(f.store->secureStorage()))
                                  .createSnapshot({plan});
        QVERIFY(snapshot);
        // Moved on disk with no log for it, as if the process had ended between the two.
        QVERIFY(QFile::rename(plan.sourceURL.toLocalFile(), plan.destinationURL.toLocalFile()));
        OperationBatchRecord running = batch(1);
        running.snapshotID = snapshot->id;
        PreviousRun run;
        run.ledgerBatches = {running};
        run.ledgerLogs = {ledgerLog(2, OperationLogOutcome::completed, running.id)}; // another file's
        writePreviousRun(f, run);

        ZavikStore &store = f.reopen();
        store.startUp();
        // Called before the event loop runs, so the reconciliation begun by startUp has not yet
        // delivered its result.
        store.reconcileLedgerAfterLaunch();
        QTRY_COMPARE(store.operationBatches().size(), 1);
        QTRY_COMPARE(store.operationBatches().first().status, OperationBatchStatus::interrupted);
        const auto ofTheMove = [&](const OperationLog &log) { return log.sourceURL == plan.sourceURL; };
        QTRY_COMPARE(std::ranges::count_if(store.logs(), ofTheMove), 1);
        // The store could hide a duplicate when it merges by id, so the rows in the ledger are
        // counted as well.
        QCOMPARE(std::ranges::count_if(store.operationLedgerStore().loadLogs(), ofTheMove), 1);

        // Gone while a third and a fourth are still at work: the ledgers and the state it leaves are whole,
        // with the move recorded once and the batch interrupted.
        f.settle();
        store.reconcileLedgerAfterLaunch();
        store.reconcileLedgerAfterLaunch();
        // Destroys the store with two reconciliations under way; whatever they still write must be
        // complete before the next store reads it.
        f.store.reset();
        // Not started up, so the checks below see what the previous store left and nothing that a
        // new launch would have repaired.
        ZavikStore &next = f.reopen();
        QCOMPARE(std::ranges::count_if(next.operationLedgerStore().loadLogs(), ofTheMove), 1);
        const auto ledgerBatches = next.operationBatchLedgerStore()->allBatches();
        QVERIFY(ledgerBatches && ledgerBatches->size() == 1);
        QCOMPARE(ledgerBatches->first().status, OperationBatchStatus::interrupted);
        const auto state = next.stateStore().load(false);
        // Two questions: whether the load succeeded, and whether there was a state to load at all.
        QVERIFY(state && *state);
        QCOMPARE((*state)->operationBatches.size(), 1);
        QCOMPARE((*state)->operationBatches.first().status, OperationBatchStatus::interrupted);
    }

    // The ledger is read whatever became of the state; the unreadable state stays as it was.
    void anUnreadableStateStillShowsTheLedgersHistory()
    {
        StoreFixture f;
        PreviousRun run;
        run.ledgerLogs = {ledgerLog(1), ledgerLog(2)};
        writePreviousRun(f, run);
        // Asked for before the reopening, while the store that wrote the file still exists.
        const QString statePath = f.store->stateStore().encryptedStatePath();
        QVERIFY(zavik::PrivateFiles::writeAtomically(statePath, "damaged"));

        ZavikStore &store = f.reopen();
        store.startUp();
        awaitReconciliation(store);
        // The ledger logs were written oldest first and come back newest first, the one of minute
        // 2 ahead of that of minute 1.
        QCOMPARE(ids(store.logs()), (QList<QUuid>{run.ledgerLogs[1].id, run.ledgerLogs[0].id}));
        QVERIFY(store.logs().first().canUndo);
        // Gives any pending save the chance to happen; only then do the unchanged bytes show that
        // the launch did not write over the damaged state.
        f.settle();
        QCOMPARE(StoreFixture::fileBytes(statePath), QByteArray("damaged"));
    }

    void aDamagedLedgerIsKeptAsideAndReported()
    {
        StoreFixture f;
        const QString ledger = f.dataPath(QStringLiteral("OperationLedger/ledger.sqlite"));
        // Closes the database before its files are replaced underneath it.
        f.store.reset();
        // SQLite would otherwise find the write-ahead log and shared memory of the old database
        // next to the new bytes.
        QFile::remove(ledger + QStringLiteral("-wal"));
        QFile::remove(ledger + QStringLiteral("-shm"));
        // Bytes without an SQLite header, so opening them as a database has to fail.
        QVERIFY(zavik::PrivateFiles::writeAtomically(ledger, QByteArray(4096, 'x')));

        ZavikStore &store = f.reopen();
        store.startUp();
        // The name ends in the seconds of the fixture's clock. It is checked without a wait, so
        // the damaged ledger has to be set aside by the time startUp returns.
        const QString keptAside = QStringLiteral("ledger.sqlite.corrupt-%1").arg(f.time.now().toSecsSinceEpoch());
        QCOMPARE(StoreFixture::fileBytes(f.dataPath(QStringLiteral("OperationLedger/") + keptAside)),
                 QByteArray(4096, 'x'));
        // A new ledger must already be in use, or this run's operations would go unrecorded.
        QVERIFY(store.operationLedgerStore().isAvailable());
        QCOMPARE(store.lastError(), std::optional(ZavikLocalizer::phrase(
                                        QStringLiteral("操作日志账本已损坏，已另存为“%@”并新建账本"),
                                        store.appLanguage(), {QStringLiteral("OperationLedger/") + keptAside})));
    }

    void batchesOnlyInTheLedgerGoInFrontOlderFirst()
    {
        StoreFixture f;
        PreviousRun run;
        const OperationBatchRecord older = batch(1), newer = batch(2), kept = batch(0, OperationBatchStatus::completed);
        run.ledgerBatches = {older, newer};
        run.stateBatches = {kept};
        // Belongs to no batch and is there only because awaitReconciliation needs a log to wait
        // for.
        run.ledgerLogs = {ledgerLog(3)};
        writePreviousRun(f, run);
        ZavikStore &store = f.reopen();
        store.startUp();
        awaitReconciliation(store);
        QList<QUuid> order;
        for (const OperationBatchRecord &record : store.operationBatches())
            order.append(record.id);
        QCOMPARE(order, (QList<QUuid>{older.id, newer.id, kept.id}));
    }

    void mergeRecoveredLogs_data()
    {
        QTest::addColumn<QList<OperationLog>>("existing");
        QTest::addColumn<QList<OperationLog>>("recovered");
        QTest::addColumn<Overrides>("overrides");
        QTest::addColumn<QList<int>>("expected"); // indexes into existing, then recovered

        // b and c share minute 2, which makes them the pair that shows how equal times are
        // ordered.
        const OperationLog a = ledgerLog(1), b = ledgerLog(2), c = ledgerLog(2), d = ledgerLog(3);
        // The joined list is b, d, c, b, a. Expected are d, c, b, a at 1, 2, 0 and 4: the new c
        // goes before the old b, and the second b at index 3 is recognized as a duplicate.
        QTest::newRow("newest first, equal times new before old")
            << QList<OperationLog>{b} << QList<OperationLog>{d, c, b, a} << Overrides() << QList<int>{1, 2, 0, 4};
        // Only a log that is already there is recovered, so the list must stay as it is and no
        // signal may be sent.
        QTest::newRow("nothing new") << QList<OperationLog>{b} << QList<OperationLog>{b} << Overrides()
                                     << QList<int>{0};
        QTest::newRow("overrides") << QList<OperationLog>{} << QList<OperationLog>{a, d}
                                   << Overrides{{d.id,
                                                 {false, true, QStringLiteral("/x/d.txt"), QStringLiteral("/y/d.txt")}}}
                                   << QList<int>{1, 0};
    }

    void mergeRecoveredLogs()
    {
        QFETCH(QList<OperationLog>, existing);
        QFETCH(QList<OperationLog>, recovered);
        QFETCH(Overrides, overrides);
        QFETCH(QList<int>, expected);
        StoreFixture f;
        ZavikStore &store = *f.store;
        store.setLogs(existing);
        // Created after setLogs, so the signal for the initial list is not counted.
        QSignalSpy changes(&store, &ZavikStore::logsChanged);
        store.mergeRecoveredLogs(recovered, overrides);
        const QList<OperationLog> all = existing + recovered;
        QList<QUuid> expectedIDs;
        for (const int index : expected)
            expectedIDs.append(all.at(index).id);
        QCOMPARE(ids(store.logs()), expectedIDs);
        // One signal for the whole merge, however many logs it brings, and none if the list ends
        // up the same.
        QCOMPARE(changes.count(), store.logs() == existing ? 0 : 1);
        for (const OperationLog &merged : store.logs()) {
            const auto found = overrides.constFind(merged.id);
            if (found == overrides.cend()) continue;
            QCOMPARE(merged.canUndo, found->canUndo);
            QCOMPARE(merged.canRedo, found->canRedo);
            QCOMPARE(merged.sourceURL.toLocalFile(), found->sourcePath);
            QCOMPARE(merged.destinationURL.toLocalFile(), found->destinationPath);
        }
    }

    // Each outcome class is trimmed to its own capacity, and only so: logs of the other class, newer or
    // older, never take a completed log's place.
    void aLargeMergeIsTrimmedByClass()
    {
        StoreFixture f;
        QList<OperationLog> recovered;
        // Entry i is i seconds older than the first, so the 11,000 completed logs are all newer
        // than the 1,500 failed ones. A single limit over the sorted list would therefore cut
        // failed logs only.
        for (int i = 0; i < 12'500; ++i) {
            OperationLog entry =
                ledgerLog(0, i < 11'000 ? OperationLogOutcome::completed : OperationLogOutcome::failed);
            entry.createdAt = at(0).addSecs(-i);
            recovered.append(entry);
        }
        f.store->mergeRecoveredLogs(recovered, {});
        const QList<OperationLog> &logs = f.store->logs();
        // Of the completed logs 10,000 stay and all 1,500 failed ones do, which makes 11,500.
        QCOMPARE(logs.size(), 11'500);
        QCOMPARE(std::ranges::count(logs, OperationLogOutcome::failed, &OperationLog::outcome), 1'500);
        QCOMPARE(logs.first().id, recovered.first().id);
        QCOMPARE(logs.at(9'999).id, recovered.at(9'999).id); // the oldest completed ones go
        // Follows directly on the last completed log that was kept; the 1,000 recovered entries
        // from 10,000 to 10,999 are the ones dropped.
        QCOMPARE(logs.at(10'000).id, recovered.at(11'000).id);
        QCOMPARE(logs.last().id, recovered.last().id);
    }

    void aCutRedoStaysCutAfterRelaunch()
    {
        StoreFixture f;
        PreviousRun run;
        OperationLog undone = ledgerLog(1);
        run.ledgerLogs = {undone};
        // The override makes the ledger's completed log an undone one: not undoable any more, but
        // open to redo.
        run.overrides = {
            {undone.id, {false, true, QStringLiteral("/home/u/a.txt"), QStringLiteral("/home/u/b/a.txt")}}};
        writePreviousRun(f, run);
        {
            ZavikStore &store = f.reopen();
            store.startUp();
            awaitReconciliation(store);
            QVERIFY(store.logs().first().canRedo);
            // Changes the stored overrides, since the ledger row itself is untouched and would
            // give the redo back at the next launch.
            store.cutRedoInLogStateOverrides();
            f.settle();
        }
        ZavikStore &store = f.reopen();
        store.startUp();
        awaitReconciliation(store);
        QVERIFY(!store.logs().first().canRedo);
        // Cutting the redo must not make the log undoable again: its move has already been undone.
        QVERIFY(!store.logs().first().canUndo);
    }

    void screenshotMigrations_data()
    {
        QTest::addColumn<bool>("archive"); // which of the two migrations runs
        QTest::addColumn<OrganizationRule>("rule");
        QTest::addColumn<QString>("expected"); // empty: left alone

        const QString keywords = BuiltInRuleDefaults::screenshotFileNameKeywords();
        // Rules keep their name and tag as text in the language they were created in, so the
        // migrations have to know them in every language the app offers.
        for (const ZavikLanguage language : zavik::allCases<ZavikLanguage>()) {
            const QString name = ZavikLocalizer::phrase(QStringLiteral("截图 App 流水线"), language);
            const QString tag = ZavikLocalizer::phrase(QStringLiteral("截图"), language);
            QTest::addRow("old pipeline, %s", qPrintable(rawValue(language)))
                << false << pipelineRule(name, tag, true) << migratedPipeline(tag);
            const QString archiveName = ZavikLocalizer::phrase(QStringLiteral("截图归档"), language);
            QTest::addRow("archive, %s", qPrintable(rawValue(language)))
                << true << archiveRule(archiveName, RuleActionKind::moveToFolder)
                << QStringLiteral("%1 %2 | %3 %4")
                       .arg(rawValue(RuleConditionKind::nameContains), keywords, rawValue(RuleActionKind::moveToFolder),
                            destination);
        }
        const QString tag = QStringLiteral("Screenshot");
        // Already in the new shape and with the tag exclusion; only the folder exclusion is
        // missing. The expected shape is the same as for an old pipeline, so neither action nor
        // condition may appear twice.
        OrganizationRule lacking = pipelineRule(QStringLiteral("Screenshot App Pipeline"), tag, false);
        lacking.additionalConditions.append(
            RuleCondition{.kind = RuleConditionKind::finderTag, .value = tag, .isNegated = true});
        QTest::newRow("new pipeline gains only what it lacks") << false << lacking << migratedPipeline(tag);
        // One condition more than the default rule had means that the user changed it, and such a
        // rule is left as it is.
        OrganizationRule extra = pipelineRule(QStringLiteral("Screenshot App Pipeline"), tag, true);
        extra.additionalConditions.append(
            RuleCondition{.kind = RuleConditionKind::fileExtension, .value = QStringLiteral("png")});
        QTest::newRow("an extra condition blocks") << false << extra << QString();
        QTest::newRow("another name") << false << pipelineRule(QStringLiteral("Mine"), tag, true) << QString();
        QTest::newRow("archive that copies")
            << true << archiveRule(QStringLiteral("Screenshot Archive"), RuleActionKind::copyToFolder) << QString();
    }

    void screenshotMigrations()
    {
        QFETCH(bool, archive);
        QFETCH(OrganizationRule, rule);
        QFETCH(QString, expected);
        StoreFixture f;
        ZavikStore &store = *f.store;
        const OrganizationRule other = backgroundRule({RuleActionKind::moveToFolder});
        // The matching rule appears twice, to show that the migration does not stop at the first
        // hit; the third rule must come through unchanged.
        store.setRules({rule, rule, other});
        // Watches only from here on, so the signal from setRules does not count.
        QSignalSpy changes(&store, &ZavikStore::rulesChanged);
        auto migrate = [&] {
            return archive ? store.migrateLegacyScreenshotArchiveKeywordsIfNeeded()
                           : store.migrateLegacyScreenshotPipelineFinderTagIfNeeded();
        };
        QCOMPARE(migrate(), !expected.isEmpty());
        QCOMPARE(changes.count(), expected.isEmpty() ? 0 : 1); // one write for the whole list
        QCOMPARE(shape(store.rules().at(0)), expected.isEmpty() ? shape(rule) : expected);
        QCOMPARE(shape(store.rules().at(1)), shape(store.rules().at(0)));
        QCOMPARE(store.rules().at(2), other);
        QVERIFY(!migrate()); // a second run changes nothing
    }

    void backgroundPermissionRepair_data()
    {
        QTest::addColumn<bool>("automation");
        QTest::addColumn<OrganizationRule>("rule");
        QTest::addColumn<bool>("repaired");

        // Both actions are low-risk, so this rule is repaired when automation runs; the last row
        // uses it again to show that the switch alone decides there.
        const OrganizationRule moveAndTag =
            backgroundRule({RuleActionKind::moveToFolder, RuleActionKind::assignFinderTag});
        QTest::newRow("low-risk rule") << true << moveAndTag << true;
        // One risky step is enough to withhold the permission from the whole rule, even behind a
        // harmless first action.
        QTest::newRow("a trash step") << true
                                      << backgroundRule({RuleActionKind::moveToFolder, RuleActionKind::moveToTrash})
                                      << false;
        QTest::newRow("a script") << true << backgroundRule({RuleActionKind::runShellScript}) << false;
        QTest::newRow("disabled rule") << true << backgroundRule({RuleActionKind::moveToFolder}, false) << false;
        QTest::newRow("automation off") << false << moveAndTag << false;
    }

    void backgroundPermissionRepair()
    {
        QFETCH(bool, automation);
        QFETCH(OrganizationRule, rule);
        QFETCH(bool, repaired);
        StoreFixture f;
        ZavikStore &store = *f.store;
        // The repair depends on this switch, so it has to be set before the repair is called.
        store.setIsBackgroundAutomationRunning(automation);
        store.setRules({rule});
        QCOMPARE(store.repairBackgroundRulePermissionsIfNeeded(), repaired);
        QCOMPARE(store.rules().first().allowsBackgroundExecution, repaired);
        // A fresh store says Ready; any other text means that the repair announced itself, which
        // it may do only when it changed a rule.
        QCOMPARE(store.statusMessage() != QStringLiteral("Ready"), repaired);
    }

    // An older state file is repaired once; after that the user's switch is kept at every launch.
    void theRepairRunsOncePerStateFile()
    {
        StoreFixture f;
        PreviousRun run;
        run.rules = {backgroundRule({RuleActionKind::moveToFolder})};
        // Stands for a state saved before the repair existed, which the first launch has to bring
        // up to date.
        run.repairedBefore = false;
        run.ledgerLogs = {ledgerLog(1)};
        writePreviousRun(f, run);
        {
            ZavikStore &store = f.reopen();
            store.startUp();
            // Checked without a wait, so the repair has to be done within startUp.
            QVERIFY(store.rules().first().allowsBackgroundExecution);
            QCOMPARE(store.statusMessage(),
                     ZavikLocalizer::phrase(QStringLiteral("已恢复低风险规则的后台执行权限"), store.appLanguage()));
            f.settle(); // start-up saved the repair
            QList<OrganizationRule> rules = store.rules();
            rules.first().allowsBackgroundExecution = false; // the user switches it off again
            store.setRules(rules);
            store.saveState();
            f.settle();
        }
        ZavikStore &store = f.reopen();
        store.startUp();
        // The rule is again one that the repair would change. It stays off only because the first
        // launch saved the mark that the repair was done.
        QVERIFY(!store.rules().first().allowsBackgroundExecution);
    }

    void appliedBatchesKeepTheNewest_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("kept");
        // The limit is 1,000: one batch above it is already dropped, and exactly 1,000 stay
        // untouched.
        QTest::newRow("1,500") << 1500 << 1000;
        QTest::newRow("1,001") << 1001 << 1000;
        QTest::newRow("1,000") << 1000 << 1000;
    }

    void appliedBatchesKeepTheNewest()
    {
        QFETCH(int, stored);
        QFETCH(int, kept);
        StoreFixture f;
        // Starts from the store's own state, so the batches are all that the application changes.
        PersistedAppState state = f.store->persistedState();
        for (int i = 0; i < stored; ++i)
            state.operationBatches.append(batch(0, OperationBatchStatus::completed));
        bool shouldPersist = false;
        f.store->applyPersistedState(state, shouldPersist);
        // Newer batches stand in front, so the first ones are kept and the tail is cut.
        QCOMPARE(f.store->operationBatches(), state.operationBatches.first(kept));
        // Cutting the list is no reason to save by itself; the flag must stay as the caller set
        // it.
        QVERIFY(!shouldPersist);
    }

    void applyingTheCurrentStateNotifiesNothing()
    {
        StoreFixture f;
        ZavikStore &store = *f.store;
        PersistedAppState state = store.persistedState();
        state.launchScanOnStart = true; // never taken from the file, like the other two
        state.keepAliveAfterDockQuit = true;
        state.keepMenuBarItemVisible = false;
        // A spy is a QObject and can be neither copied nor moved, so the vector holds pointers.
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        const QMetaObject *meta = store.metaObject();
        // Walks the store's own meta-methods, so a signal added later is watched without a change
        // here; methodOffset skips those inherited from its base classes.
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
            if (meta->method(i).methodType() == QMetaMethod::Signal)
                spies.push_back(std::make_unique<QSignalSpy>(&store, meta->method(i)));
        bool shouldPersist = false;
        store.applyPersistedState(state, shouldPersist);
        // On failure the message names the signal that was sent without need.
        for (const auto &spy : spies)
            QVERIFY2(spy->isEmpty(), spy->signal().constData());
        QVERIFY(!shouldPersist);
    }
};

// No window system is needed, but the application object is: the waits above depend on its event
// loop.
QTEST_GUILESS_MAIN(TestStoreLaunch)
#include "tst_store_launch.moc"
