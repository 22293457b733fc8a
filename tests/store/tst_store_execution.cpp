/*
 * Runs organization plans through the store on files in a temporary root and checks what remains:
 * files on disk, logs, batches, the ledger and the paths held as the store's own changes. Plans
 * come from plan() or movesToSorted() and go one by one through applyPreparedPlansSequentially(),
 * together through applyTransfers(), or singly through applyExecutionPlan(). Failures are set off
 * by a hook on file steps, and the release of held paths by moving the fixture's clock. Further
 * tests cover recording and amending logs, and a ledger that cannot be opened at first.
 */
#include "store/support_files.h"
#include "store/support_store_fixture.h"

#include "model/standardized_path.h"
#include "model/system_languages.h"
#include "model/zavik_localizer.h"

#include <QDirIterator>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

#include <cerrno>

using Step = zavik::FileManager::Step;

namespace {

// A store whose file steps fail with EACCES for any path that ends with one of `failing`.
StoreFixture failingOn(QStringList failing, std::function<void(ZavikStoreDependencies &)> more = {})
{
    // Both arguments are captured by value, because the hook is called long after this function
    // has returned. `more` runs last and may replace what was set here; an empty std::function is
    // skipped, as calling it would throw.
    return StoreFixture([failing, more](ZavikStoreDependencies &dependencies) {
        // A name such as "p2.txt" matches the source in Downloads and the target in Sorted alike,
        // so a step on either path fails.
        dependencies.fileFaults = [failing](Step, const QString &path) {
            return std::ranges::any_of(failing, [&](const QString &end) { return path.endsWith(end); }) ? EACCES : 0;
        };
        if (more) more(dependencies);
    });
}

// Source and file share one URL, and the size of 3 fits the text "abc" that movesToSorted()
// writes. No file is made here.
OrganizationPlan plan(const QString &source, const QString &destination,
                      RuleActionKind kind = RuleActionKind::moveToFolder)
{
    OrganizationPlan plan;
    plan.file.url = QUrl::fromLocalFile(source);
    plan.file.name = QFileInfo(source).fileName();
    plan.file.byteSize = 3;
    plan.sourceURL = plan.file.url;
    plan.destinationURL = QUrl::fromLocalFile(destination);
    plan.actionKind = kind;
    return plan;
}

// Moves of new files named `names` from the fixture's Downloads to its "Sorted" folder.
QList<OrganizationPlan> movesToSorted(StoreFixture &f, const QStringList &names)
{
    const QString sorted = f.root.filePath(QStringLiteral("home/Sorted/"));
    QDir().mkpath(sorted);
    // The plans keep the order of `names`, on which the tests rely when the second of three is to
    // fail.
    QList<OrganizationPlan> plans;
    for (const QString &name : names)
        plans.append(plan(writeFile(f.root.filePath(QStringLiteral("home/Downloads/")) + name, "abc"), sorted + name));
    return plans;
}

OperationLog log(const QString &summary, OperationLogOutcome outcome = OperationLogOutcome::completed)
{
    OperationLog log;
    log.summary = summary;
    log.outcome = outcome;
    log.sourceURL = QUrl::fromLocalFile(QStringLiteral("/tmp/") + summary);
    log.destinationURL = QUrl::fromLocalFile(QStringLiteral("/tmp/out/") + summary);
    return log;
}

QList<OperationLogOutcome> outcomes(const QList<OperationLog> &logs)
{
    QList<OperationLogOutcome> outcomes;
    for (const OperationLog &log : logs)
        outcomes.append(log.outcome);
    return outcomes;
}

// The 10 s are real time, apart from the fixture's clock. Events are processed meanwhile, so steps
// that return to the main thread can run.
template <typename T> T waitFor(QFuture<T> future)
{
    if (!QTest::qWaitFor([&] { return future.isFinished(); }, 10'000)) qFatal("the execution did not finish");
    return future.result();
}

} // namespace

class TestStoreExecution : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QSignalSpy can only copy a signal's argument if its type is known to the meta-type system,
    // and recording() reads the list out of the spy.
    void initTestCase() { qRegisterMetaType<QList<OperationLog>>(); }

    // A path is ours for 5 s after its operation, and while a scan runs for up to 30 s more.
    void suppressionHold_data()
    {
        QTest::addColumn<bool>("scanning");
        QTest::addColumn<int>("scanEndsAfter"); // ms after the end call; -1: never
        QTest::addColumn<int>("releasedAfter");
        QTest::newRow("no scan") << false << -1 << 5000;
        // The scan that ends at 12,000 ms frees the paths 500 ms later, not at once. The one that
        // never ends gives 5 + 30 = 35 s.
        QTest::newRow("scan ends after 12 s") << true << 12'000 << 12'500;
        QTest::newRow("scan runs on") << true << -1 << 35'000;
    }

    void suppressionHold()
    {
        QFETCH(bool, scanning);
        QFETCH(int, scanEndsAfter);
        QFETCH(int, releasedAfter);
        StoreFixture f;
        ZavikStore &store = *f.store;
        const QUrl planned = QUrl::fromLocalFile(QStringLiteral("/w/a.txt"));
        // The file landed under another name than planned, and its path is given in a long form
        // that must be held as /w/a-1.txt.
        const QUrl landed = QUrl::fromLocalFile(QStringLiteral("/w/./sub/../a-1.txt"));
        store.setIsScanning(scanning);
        // Only the planned path is named before the operation; the landed one joins at the end
        // call, and both are then held together.
        store.beginSuppressingSelfGeneratedEvents(QList<QUrl>{planned});
        store.endSuppressingSelfGeneratedEvents({planned}, {landed});
        const PathSet both{QStringLiteral("/w/a.txt"), QStringLiteral("/w/a-1.txt")};
        QCOMPARE(store.pendingSelfGeneratedOperationPaths(), both);
        if (scanEndsAfter >= 0) {
            f.time.advance(scanEndsAfter);
            store.setIsScanning(false);
            // Stops 1 ms short: 12,000 + (12,500 − 12,000 − 1) = 12,499 ms, where both paths must
            // still be held.
            f.time.advance(releasedAfter - scanEndsAfter - 1);
        } else {
            f.time.advance(releasedAfter - 1);
        }
        QCOMPARE(store.pendingSelfGeneratedOperationPaths(), both);
        f.time.advance(1);
        QVERIFY(store.pendingSelfGeneratedOperationPaths().isEmpty());
    }

    // The first operation to end must not free a path the other one is still changing.
    void overlappingOperationsHoldTheirPath()
    {
        int timers = 0;
        StoreFixture f([&timers](ZavikStoreDependencies &dependencies) {
            // The old factory is copied into `inner` before the member is replaced, so the new
            // function calls the old one and not itself. The count serves the last check, that an
            // end call without paths makes no timer.
            dependencies.makeTimer = [inner = dependencies.makeTimer, &timers] {
                ++timers;
                return inner();
            };
        });
        ZavikStore &store = *f.store;
        const OrganizationPlan first = plan(QStringLiteral("/w/a.txt"), QStringLiteral("/w/s/a.txt"));
        // Its source is the first plan's destination, so both operations hold /w/s/a.txt.
        const OrganizationPlan second = plan(QStringLiteral("/w/s/a.txt"), QStringLiteral("/w/t/a.txt"));
        store.beginSuppressingSelfGeneratedEvents(first);
        store.beginSuppressingSelfGeneratedEvents(second);
        // The first operation gives up its two paths after 5 s, but at 6 s only /w/a.txt is free,
        // as the second still holds the other.
        store.endSuppressingSelfGeneratedEvents({first}, {});
        f.time.advance(6000);
        QCOMPARE(store.pendingSelfGeneratedOperationPaths(),
                 (PathSet{QStringLiteral("/w/s/a.txt"), QStringLiteral("/w/t/a.txt")}));
        store.endSuppressingSelfGeneratedEvents({second.sourceURL, second.destinationURL}, {second.destinationURL});
        f.time.advance(5000);
        QVERIFY(store.pendingSelfGeneratedOperationPaths().isEmpty());

        const int before = timers;
        store.endSuppressingSelfGeneratedEvents(QList<QUrl>{}, QList<QUrl>{});
        QCOMPARE(timers, before);
    }

    void recording()
    {
        StoreFixture f;
        ZavikStore &store = *f.store;
        store.startUp();
        QSignalSpy logsChanged(&store, &ZavikStore::logsChanged);
        QSignalSpy sidebar(&store, &ZavikStore::backgroundLogsRecorded);
        store.recordOperationLogs({}, OperationExecutionOrigin::background, QUuid::createUuid());
        QCOMPARE(logsChanged.count(), 0);

        const QUuid own = QUuid::createUuid();
        const QUuid given = QUuid::createUuid();
        OperationLog a = log(QStringLiteral("a"));
        // A batch id that a log already has is kept, while c, which has none, takes `given`.
        a.executionBatchID = own;
        const OperationLog b = log(QStringLiteral("b"), OperationLogOutcome::failed);
        const OperationLog c = log(QStringLiteral("c"));
        store.recordOperationLogs({a, b, c}, OperationExecutionOrigin::background, given);
        QCOMPARE(store.logs().size(), 3);
        // The newest log comes first: a, b, c are recorded in that order and listed as c, b, a.
        QCOMPARE(store.logs()[0].id, c.id);
        QCOMPARE(store.logs()[2].id, a.id);
        QCOMPARE(store.logs()[2].executionBatchID, std::optional(own));
        QCOMPARE(store.logs()[0].executionBatchID, std::optional(given));
        for (const OperationLog &recorded : store.logs())
            QCOMPARE(recorded.executionOrigin, OperationExecutionOrigin::background);
        QCOMPARE(sidebar.count(), 1);
        QCOMPARE(sidebar[0][0].value<QList<OperationLog>>().size(), 2); // the completed ones

        // Neither call reaches the sidebar: the first brings a background log that did not
        // complete, the second a completed one of manual origin.
        store.recordOperationLogs({log(QStringLiteral("d"), OperationLogOutcome::skipped)},
                                  OperationExecutionOrigin::background, given);
        store.recordOperationLogs({log(QStringLiteral("e"))}, OperationExecutionOrigin::manual, given);
        QCOMPARE(sidebar.count(), 1);

        // The ledger is written asynchronously, so it is read only after this call. 3 + 1 + 1 logs
        // are expected, the failed and skipped ones included.
        store.prepareForTermination();
        QCOMPARE(store.operationLedgerStore().loadLogs().size(), 5);
    }

    // Amended logs replace the first record in the history and in the ledger, also when no longer listed.
    void amending()
    {
        StoreFixture f;
        ZavikStore &store = *f.store;
        store.startUp();
        const OperationLog listed = log(QStringLiteral("listed"));
        OperationLog unlisted = log(QStringLiteral("unlisted"));
        store.recordOperationLogs({listed}, OperationExecutionOrigin::manual, std::nullopt);
        // Goes straight to the ledger, past the history, so that it stands for a log the history
        // no longer lists.
        store.operationLedgerStore().appendAsynchronously(unlisted);
        const QList<OperationLog> amended = zavik::execution::amendedOperationLogs({listed, unlisted},
                                                                                   QStringLiteral("not seen"));
        store.amendOperationLogs(amended);
        // The amended `unlisted` must not turn up in the history, so its size stays 1.
        QCOMPARE(store.logs().size(), 1);
        QCOMPARE(store.logs()[0].outcome, OperationLogOutcome::failed);
        QVERIFY(!store.logs()[0].canUndo);
        store.prepareForTermination();
        for (const OperationLog &stored : store.operationLedgerStore().loadLogs())
            QCOMPARE(stored.errorMessage, std::optional<QString>(QStringLiteral("not seen")));
    }

    // p2 fails: p1 stays done, p2 is recorded failed, p3 never runs and is recorded skipped.
    void sequentialStopsAtTheFirstFailure()
    {
        StoreFixture f = failingOn({QStringLiteral("p2.txt")});
        ZavikStore &store = *f.store;
        store.startUp();
        const QString downloads = f.root.filePath(QStringLiteral("home/Downloads/"));
        const QString sorted = f.root.filePath(QStringLiteral("home/Sorted/"));
        const QList<OrganizationPlan> plans = movesToSorted(f, {"p1.txt", "p2.txt", "p3.txt"});
        const QUuid batch = QUuid::createUuid();

        const auto result =
            waitFor(store.applyPreparedPlansSequentially(plans, std::nullopt, batch, OperationExecutionOrigin::manual));
        QVERIFY(!result);
        QVERIFY(!result.error().localizedDescription(ZavikLanguage::system).isEmpty());
        // A copy, since the history lists the newest first and is turned round here to match the
        // order of the plans.
        QList<OperationLog> recorded = store.logs();
        std::ranges::reverse(recorded);
        QCOMPARE(outcomes(recorded), (QList<OperationLogOutcome>{OperationLogOutcome::completed,
                                                                 OperationLogOutcome::failed,
                                                                 OperationLogOutcome::skipped}));
        for (const OperationLog &each : recorded)
            QCOMPARE(each.executionBatchID, std::optional(batch));
        QVERIFY(QFile::exists(sorted + QStringLiteral("p1.txt")));
        QVERIFY(QFile::exists(downloads + QStringLiteral("p3.txt")));
        QVERIFY(!store.pendingSelfGeneratedOperationPaths().isEmpty());
        f.time.advance(5000);
        QVERIFY(store.pendingSelfGeneratedOperationPaths().isEmpty());
    }

    // The move found its name taken and wrote "x-1.txt": the Trash step must take that file, not "x.txt".
    void aLaterPlanFollowsItsFile()
    {
        StoreFixture f;
        ZavikStore &store = *f.store;
        // The variable holds for the whole process and decides where the home Trash lies, so it is
        // set before the store starts.
        qputenv("XDG_DATA_HOME", f.root.filePath(QStringLiteral("xdg-data")).toUtf8());
        store.startUp();
        const QString source = writeFile(f.root.filePath(QStringLiteral("home/Downloads/x.txt")), "mine");
        const QString taken = writeFile(f.root.filePath(QStringLiteral("home/Sorted/x.txt")), "other");
        const QString trash = f.root.filePath(QStringLiteral("xdg-data/Trash/files/x.txt"));
        // The second plan names the planned target, which at that time holds the other file. Run
        // as written, it would throw away "other" and leave "mine" as x-1.txt.
        const QList<OrganizationPlan> plans{plan(source, taken),
                                            plan(taken, trash, RuleActionKind::moveToTrash)};

        const auto result = waitFor(
            store.applyPreparedPlansSequentially(plans, std::nullopt, std::nullopt, OperationExecutionOrigin::manual));
        QVERIFY(result);
        QCOMPARE(readFile(taken), QByteArray("other"));
        QVERIFY(!QFile::exists(f.root.filePath(QStringLiteral("home/Sorted/x-1.txt"))));
        // The contents are read instead of the names, because only they tell which of the two
        // files was thrown away.
        QStringList trashed;
        for (QDirIterator it(f.root.filePath(QStringLiteral("xdg-data/Trash/files")), QDir::Files); it.hasNext();)
            trashed.append(QString::fromUtf8(readFile(it.next())));
        QCOMPARE(trashed, QStringList{"mine"});
        f.time.advance(5000);
        QVERIFY(store.pendingSelfGeneratedOperationPaths().isEmpty());
    }

    // The history reads in the user's language whichever road a batch took: the transfer workers write
    // the failure and the skip reasons in German as the plan-by-plan road does, though the system speaks
    // English.
    void failureTextsAreInTheAppsLanguage_data()
    {
        QTest::addColumn<bool>("transfers");
        QTest::newRow("transfers") << true;
        QTest::newRow("one plan after the other") << false;
    }
    void failureTextsAreInTheAppsLanguage()
    {
        QFETCH(bool, transfers);
        // With an English system, a German text can only come from the language set in the store.
        zavik::setSystemLanguageSource({[] { return QStringList{QStringLiteral("en")}; }, {}});
        StoreFixture f = failingOn({QStringLiteral("p2.txt")});
        ZavikStore &store = *f.store;
        store.startUp();
        store.setAppLanguage(ZavikLanguage::german);
        const QList<OrganizationPlan> plans = movesToSorted(f, {"p1.txt", "p2.txt", "p3.txt"});
        const QUuid batch = QUuid::createUuid();
        const auto result =
            waitFor(transfers ? store.applyTransfers(plans, std::nullopt, batch, OperationExecutionOrigin::manual)
                              : store.applyPreparedPlansSequentially(plans, std::nullopt, batch,
                                                                     OperationExecutionOrigin::manual));
        QVERIFY(!result);
        const QString failure = result.error().localizedDescription(ZavikLanguage::german);
        // Guards the checks below: if both languages gave the same text, a match would prove
        // nothing.
        QVERIFY(failure != result.error().localizedDescription(ZavikLanguage::english));
        QList<OperationLog> recorded = store.logs();
        std::ranges::reverse(recorded);
        QCOMPARE(outcomes(recorded), (QList<OperationLogOutcome>{OperationLogOutcome::completed,
                                                                 OperationLogOutcome::failed,
                                                                 OperationLogOutcome::skipped}));
        QCOMPARE(recorded[1].errorMessage, std::optional(failure));
        // The phrase is looked up by its Chinese source text, so the key here must match the
        // store's to the character.
        QCOMPARE(recorded[2].errorMessage,
                 std::optional(ZavikLocalizer::phrase(QStringLiteral("同批次中较早的文件失败，已停止执行"),
                                                      ZavikLanguage::german)));
        QVERIFY(recorded[2].errorMessage != ZavikLocalizer::phrase(
                                                QStringLiteral("同批次中较早的文件失败，已停止执行"), ZavikLanguage::english));
    }

    // Every plan is one log, counted in its batch: skipped by preparation, done, failed and not run.
    void transfersAreCountedInTheirBatch()
    {
        StoreFixture f = failingOn({QStringLiteral("t2.txt")});
        ZavikStore &store = *f.store;
        store.startUp();
        const QString downloads = f.root.filePath(QStringLiteral("home/Downloads/"));
        const QString sorted = f.root.filePath(QStringLiteral("home/Sorted/"));
        const QList<OrganizationPlan> plans = movesToSorted(f, {"t1.txt", "t2.txt", "t3.txt"});
        // Handed only to beginOperationBatch(), which counts it as skipped at once; it never goes
        // through applyTransfers().
        OrganizationPlan blocked = plan(downloads + QStringLiteral("held.txt"), sorted + QStringLiteral("held.txt"));
        blocked.executionBlockReason = QStringLiteral("Held");
        const QUuid batch = QUuid::createUuid();

        store.beginOperationBatch(batch, std::nullopt, OperationExecutionOrigin::background, 4, {blocked});
        QCOMPARE(store.operationBatches()[0].skippedCount, 1);
        const auto result = waitFor(store.applyTransfers(plans, std::nullopt, batch, OperationExecutionOrigin::background));
        QVERIFY(!result);
        const OperationLogOutcomeCounts counts = store.operationLogCounts(batch);
        QCOMPARE(counts.completed, 1);
        QCOMPARE(counts.failed, 1);
        // The blocked plan and t3, which was not run after t2 failed.
        QCOMPARE(counts.skipped, 2);
        // No number is passed for the skipped plans; the record must already hold them, so that 1
        // + 1 + 2 gives the total of 4.
        store.updateOperationBatch(batch, OperationBatchStatus::partialFailed, counts.completed, counts.failed,
                                   std::nullopt, result.error().localizedDescription(ZavikLanguage::system));
        const OperationBatchRecord &closed = store.operationBatches()[0];
        QCOMPARE(closed.completedCount + closed.failedCount + closed.skippedCount, closed.totalCount);
        f.time.advance(5000);
        QVERIFY(store.pendingSelfGeneratedOperationPaths().isEmpty());
    }

    // The ledger cannot be opened: the execution stops after the first file, as nothing after it could be
    // undone from the ledger; every log sets lastError and waits in the state; at the next launch with a
    // working ledger the logs are written and leave the state.
    void aRefusedLogSurvivesARestart()
    {
        // Captured by reference below, as the hook runs again when the store is reopened and must
        // then see the new value.
        bool blockLedger = true;
        StoreFixture f([&blockLedger](ZavikStoreDependencies &dependencies) {
            if (!blockLedger) return;
            QDir().mkpath(dependencies.dataDirectory);
            // A plain file under the ledger's name keeps the ledger from being opened. It stays on
            // disk after `blocker` is closed.
            QFile blocker(QDir(dependencies.dataDirectory).filePath(QStringLiteral("OperationLedger")));
            if (!blocker.open(QIODevice::WriteOnly)) qFatal("cannot block the ledger");
        });
        ZavikStore *store = f.store.get();
        store->startUp();
        f.settle();
        QVERIFY(!store->operationLedgerStore().isAvailable());
        const QList<OrganizationPlan> plans = movesToSorted(f, {"r1.txt", "r2.txt"});
        QSignalSpy errors(store, &ZavikStore::lastErrorChanged);
        const auto result = waitFor(
            store->applyPreparedPlansSequentially(plans, std::nullopt, std::nullopt, OperationExecutionOrigin::manual));
        // The run counts as a success although it stopped early: no file step failed, and the
        // skipped plan is told by its log.
        QVERIFY(result);
        QCOMPARE(result->size(), 2);
        QCOMPARE(result->at(0).outcome, OperationLogOutcome::completed);
        QCOMPARE(result->at(1).outcome, OperationLogOutcome::skipped);
        QVERIFY(QFile::exists(plans.at(1).sourceURL.toLocalFile()));
        // Both logs wait here, the skipped one too; they may arrive after the future is finished,
        // hence the repeated check.
        QTRY_COMPARE(store->pendingLedgerLogs().size(), 2);
        QVERIFY(store->lastError().has_value());
        QVERIFY(store->lastError()->contains(store->operationLedgerStore().setupError()->description()));
        // Kept to show after the restart that the very same logs came back, neither lost nor
        // doubled.
        const QSet<QUuid> ids{result->at(0).id, result->at(1).id};
        f.time.advance(350); // the debounced save
        f.settle();

        // Both steps come before reopen(): the flag stops the hook from blocking again, and the
        // leftover file must go to make room.
        blockLedger = false;
        QFile::remove(f.dataPath(QStringLiteral("OperationLedger")));
        store = &f.reopen();
        store->startUp();
        QTRY_VERIFY(store->pendingLedgerLogs().isEmpty());
        QTRY_COMPARE(store->logs().size(), 2);
        QSet<QUuid> inHistory;
        for (const OperationLog &each : store->logs())
            inHistory.insert(each.id);
        QCOMPARE(inHistory, ids);
        store->prepareForTermination();
        QSet<QUuid> inLedger;
        for (const OperationLog &each : store->operationLedgerStore().loadLogs())
            inLedger.insert(each.id);
        QCOMPARE(inLedger, ids);
        f.settle();
        // Reads the state back from disk through a further store. `saved` tells that loading
        // worked, `*saved` that a state was there.
        const auto saved = f.reopen().stateStore().load(false);
        QVERIFY(saved && *saved);
        QVERIFY((*saved)->pendingLedgerLogs.isEmpty());
    }

    void protectionRefusesBeforeTheFileSystem_data()
    {
        QTest::addColumn<bool>("inProject");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<int>("code");
        // Both reasons apply here, and the project comes first: code 2, not the 1 that the block
        // alone gives.
        QTest::newRow("inside a project, also blocked") << true << "Held" << 2;
        QTest::newRow("blocked") << false << "Held" << 1;
    }

    void protectionRefusesBeforeTheFileSystem()
    {
        QFETCH(bool, inProject);
        QFETCH(QString, reason);
        QFETCH(int, code);
        // Set by a file step of any kind; the hook returns 0, so it would note the step without
        // making it fail.
        bool touched = false;
        StoreFixture f([&touched](ZavikStoreDependencies &dependencies) {
            dependencies.fileFaults = [&touched](Step, const QString &) {
                touched = true;
                return 0;
            };
        });
        OrganizationPlan given = plan(QStringLiteral("/w/a.txt"), QStringLiteral("/w/s/a.txt"));
        given.file.projectContext.isInProject = inProject;
        given.executionBlockReason = reason;
        // Both ways of running a plan must refuse alike, the direct call and the one in the
        // background.
        for (const auto &result :
             {f.store->applyExecutionPlan(given, std::nullopt, std::nullopt),
              waitFor(f.store->applyExecutionPlanInBackground(given, std::nullopt, std::nullopt))}) {
            QVERIFY(!result);
            const auto *refusal = std::get_if<ProjectProtectionError>(&result.error().error);
            QVERIFY(refusal);
            QCOMPARE(int(refusal->code), code);
        }
        QVERIFY(!touched);
    }
};

QTEST_GUILESS_MAIN(TestStoreExecution)
#include "tst_store_execution.moc"
