#include "store/support_manual_scheduling.h"
#include "store/support_store_fixture.h"

#include "model/standardized_path.h"
#include "model/system_languages.h"
#include "persistence/log_state_journal.h"
#include "persistence/operation_ledger_store.h"

#include <QRegularExpression>
#include <QSemaphore>
#include <QSignalSpy>
#include <QtTest>

#include <cerrno>
#include <thread>

using Step = zavik::FileManager::Step;

Q_DECLARE_METATYPE(RuleActionKind)

namespace {

QString writeFile(const QString &path, const QByteArray &bytes = "abc")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) qFatal("cannot write %s", qPrintable(path));
    return path;
}

OrganizationPlan plan(const QString &source, const QString &destination,
                      RuleActionKind kind = RuleActionKind::moveToFolder)
{
    OrganizationPlan plan;
    plan.file.url = QUrl::fromLocalFile(source);
    plan.file.name = QFileInfo(source).fileName();
    plan.sourceURL = plan.file.url;
    plan.destinationURL = QUrl::fromLocalFile(destination);
    plan.actionKind = kind;
    return plan;
}

// A store whose user-initiated work waits for the test, with its own Trash; file steps on a path that
// ends with one of `denied` fail with EACCES.
struct UndoFixture {
    QStringList denied;
    std::function<void(Step)> onStep; // on the walk's thread, before each file step
    ManualScheduling scheduling;
    std::optional<PathSet> heldAtFirstStep; // the suppressed paths when the first file step began
    StoreFixture f{[this](ZavikStoreDependencies &dependencies) {
        scheduling.install(dependencies);
        dependencies.fileFaults = [this](Step step, const QString &path) {
            if (!heldAtFirstStep) heldAtFirstStep = store().pendingSelfGeneratedOperationPaths();
            if (onStep) onStep(step);
            return std::ranges::any_of(denied, [&](const QString &end) { return path.endsWith(end); }) ? EACCES : 0;
        };
    }};

    UndoFixture()
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(f.root.filePath(QStringLiteral("xdg"))));
        store().setAppLanguage(ZavikLanguage::english);
        store().startUp();
        scheduling.drain(); // the launch's own scans and refreshes
        f.settle();
    }
    ~UndoFixture() { scheduling.drop(); }

    ZavikStore &store() { return *f.store; }
    QString path(const QString &relative) const { return f.root.filePath(QStringLiteral("home/") + relative); }

    // One execution of the plans through the file service, recorded as the run records it.
    QList<OperationLog> execute(const QList<OrganizationPlan> &plans,
                                const std::function<void(QList<OperationLog> &)> &beforeRecording = {})
    {
        const QUuid snapshot = QUuid::createUuid();
        const QUuid batch = QUuid::createUuid();
        QList<OperationLog> logs;
        for (const OrganizationPlan &planned : plans) {
            auto done = planned.actionKind == RuleActionKind::assignLocalTag
                            ? OrganizationResult<QList<OperationLog>>(store().applyTagPlans({planned}, snapshot, batch))
                            : store().organizer().apply(QList<OrganizationPlan>{planned}, snapshot, batch);
            if (!done)
                qFatal("execution failed: %s", qPrintable(done.error().localizedDescription(ZavikLanguage::system)));
            logs.append(*done);
        }
        if (beforeRecording) beforeRecording(logs);
        store().recordOperationLogs(logs, OperationExecutionOrigin::manual, batch);
        scheduling.drain();
        return logs;
    }

    // Five moves from Downloads to Sorted in one execution, "f1" first.
    QList<OperationLog> fiveMoves()
    {
        QList<OrganizationPlan> plans;
        for (int n = 1; n <= 5; ++n) {
            const QString name = QStringLiteral("f%1.txt").arg(n);
            plans.append(plan(writeFile(path("Downloads/" + name)), path("Sorted/" + name)));
        }
        return execute(plans);
    }

    // Lets the file work of the request run, and what follows it.
    void finishFileWork()
    {
        scheduling.runUserInitiated();
        f.settle();
    }

    QStringList where(const QStringList &names) const
    {
        QStringList places;
        for (const QString &name : names)
            places.append(QFileInfo::exists(path("Downloads/" + name))  ? QStringLiteral("Downloads")
                          : QFileInfo::exists(path("Sorted/" + name)) ? QStringLiteral("Sorted")
                                                                       : QStringLiteral("-"));
        return places;
    }

    // The state as the next launch reads it: the state file with the journal's newer log states laid over
    // it. Work still waiting is dropped with this store.
    PersistedAppState savedState()
    {
        scheduling.drop();
        f.settle();
        PersistedAppState state = *f.reopen().stateStore().load(false).value();
        zavik::ZavikSecureStorage storage;
        storage.keyStore = f.keys;
        storage.keyCache = std::make_shared<zavik::EncryptionKeyCache>();
        zavik::LogStateJournal(f.dataPath(), storage).replay(state.logStateOverrides, state.logStateJournalSequence);
        return state;
    }

    const OperationLog &logOf(const QUuid &id) { return *std::ranges::find(store().logs(), id, &OperationLog::id); }

    // A run quit after moving `moved` files from Downloads to Sorted ("m1.txt" …), recorded as such a run
    // records them: the moves, then one interrupted log per file not begun, newer, all in one batch,
    // closed. Its files are made where the moves put them. The batch's identifier.
    QUuid recordQuitRun(int moved, int notBegun)
    {
        const QUuid snapshot = QUuid::createUuid();
        const QUuid batch = QUuid::createUuid();
        store().beginOperationBatch(batch, snapshot, OperationExecutionOrigin::manual, moved + notBegun, {});
        const QDateTime began = f.time.now().addSecs(-600);
        QList<OperationLog> logs;
        logs.reserve(moved + notBegun);
        for (int n = 1; n <= moved + notBegun; ++n) {
            const bool isMoved = n <= moved;
            const QString name = QStringLiteral("m%1.txt").arg(n);
            OperationLog log;
            log.createdAt = began.addMSecs(n);
            log.sourceURL = QUrl::fromLocalFile(path("Downloads/" + name));
            const QString destination = path("Sorted/" + name);
            log.destinationURL = QUrl::fromLocalFile(isMoved ? writeFile(destination) : destination);
            log.summary = name;
            log.actionKind = RuleActionKind::moveToFolder;
            log.snapshotID = snapshot;
            log.executionBatchID = batch;
            log.outcome = isMoved ? OperationLogOutcome::completed : OperationLogOutcome::interrupted;
            log.canUndo = isMoved;
            logs.append(log);
        }
        store().recordOperationLogs(logs, OperationExecutionOrigin::manual, batch);
        store().updateOperationBatch(batch, OperationBatchStatus::interrupted, std::nullopt, 0, std::nullopt,
                                     QStringLiteral("quit"));
        scheduling.drain();
        f.settle();
        return batch;
    }

    // The next launch on the same data, its history back from the ledger.
    void restart()
    {
        scheduling.drop();
        f.settle();
        ZavikStore &next = f.reopen();
        next.setAppLanguage(ZavikLanguage::english);
        next.startUp();
        scheduling.drain();
        next.reconcileLedgerAfterLaunch();
        if (!QTest::qWaitFor([&] { return !next.logs().isEmpty(); }, 60'000)) qFatal("the history did not come back");
        scheduling.drain();
        f.settle();
    }

    // The next launch on the same data once every log has reached the ledger, with `count` logs back in
    // its history from there.
    ZavikStore &reopenWithHistory(qsizetype count)
    {
        store().ledgerWritesSettled().waitForFinished();
        if (!QTest::qWaitFor([&] { return store().pendingLedgerLogs().isEmpty(); }, 60'000))
            qFatal("the ledger did not take the logs");
        store().saveState();
        f.settle();
        scheduling.drop();
        ZavikStore &next = f.reopen();
        next.startUp();
        scheduling.drain();
        next.reconcileLedgerAfterLaunch();
        if (!QTest::qWaitFor([&] { return next.logs().size() >= count; }, 60'000)) qFatal("the history did not come back");
        return next;
    }

    qsizetype filesIn(const QString &folder) const { return QDir(path(folder)).entryList(QDir::Files).size(); }
};

const QStringList fiveNames{"f1.txt", "f2.txt", "f3.txt", "f4.txt", "f5.txt"};

OperationLog selectorLog(bool canUndo, bool canRedo, std::optional<QUuid> snapshot, std::optional<QUuid> batch)
{
    OperationLog log;
    log.canUndo = canUndo;
    log.canRedo = canRedo;
    log.snapshotID = snapshot;
    log.executionBatchID = batch;
    return log;
}

QList<QUuid> ids(const QList<OperationLog> &logs)
{
    QList<QUuid> result;
    for (const OperationLog &log : logs)
        result.append(log.id);
    return result;
}

} // namespace

class TestStoreUndo : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { zavik::setSystemLanguageSource({[] { return QStringList{QStringLiteral("en")}; }, {}}); }

    // The walk newest first: a refusal stops it with the files before it undone; a file that is gone is
    // marked and passed.
    void undoWalk_data()
    {
        QTest::addColumn<QString>("denied");  // the file whose move back is refused
        QTest::addColumn<QString>("missing"); // the organised file removed before the undo
        QTest::addColumn<QStringList>("places");
        QTest::addColumn<QString>("lastErrorStart");
        QTest::addColumn<bool>("toastKept");
        QTest::newRow("all") << "" << "" << QStringList{"Downloads", "Downloads", "Downloads", "Downloads", "Downloads"}
                             << "" << false;
        QTest::newRow("third of five denied")
            << "f3.txt" << "" << QStringList{"Sorted", "Sorted", "Sorted", "Downloads", "Downloads"}
            << "Undid 2 files; “f3.txt”: Could not move" << true;
        QTest::newRow("first denied") << "f5.txt" << "" << QStringList{"Sorted", "Sorted", "Sorted", "Sorted", "Sorted"}
                                      << "Could not move" << true;
        QTest::newRow("second of five missing")
            << "" << "f4.txt" << QStringList{"Downloads", "Downloads", "Downloads", "-", "Downloads"}
            << "Undid 4 files; “f4.txt”: No longer where it was organized to, so it cannot be undone" << true;
    }

    void undoWalk()
    {
        QFETCH(QString, denied);
        QFETCH(QString, missing);
        QFETCH(QStringList, places);
        QFETCH(QString, lastErrorStart);
        QFETCH(bool, toastKept);
        UndoFixture u;
        const QList<OperationLog> logs = u.fiveMoves();
        if (!denied.isEmpty()) u.denied = {"Sorted/" + denied};
        if (!missing.isEmpty()) QFile::remove(u.path("Sorted/" + missing));
        ZavikUndoToastState toast;
        toast.fileCount = 5;
        toast.snapshotID = *logs.first().snapshotID;
        u.store().setUndoToast(toast);
        u.store().setStatusMessage(QStringLiteral("before"));
        QStringList statuses; // the rescan that ends every undo sets its own
        connect(&u.store(), &ZavikStore::statusMessageChanged, &u.store(),
                [&] { statuses.append(u.store().statusMessage()); });

        const RecordListModelBase *model = u.store().logsModel();
        QSignalSpy resets(model, &QAbstractItemModel::modelReset);

        u.store().undoLast();
        QVERIFY(u.store().isUndoRedoInFlight());
        u.finishFileWork();
        QVERIFY(!u.store().isUndoRedoInFlight());
        QCOMPARE(u.where(fiveNames), places);
        // The views' list took the changed rows in place, without a reset, and holds what the store holds.
        QCOMPARE(resets.count(), 0);
        QCOMPARE(model->rowCount(), u.store().logs().size());
        const int canRedoRole = model->roleNames().key("canRedo");
        for (int row = 0; row < model->rowCount(); ++row)
            QCOMPARE(model->data(model->index(row), canRedoRole).toBool(), u.store().logs().at(row).canRedo);
        QVERIFY(u.store().isScanning()); // every outcome ends with a rescan
        // A complete undo says so in a toast of its own; one left unfinished keeps the run's toast and its offer.
        if (toastKept) {
            QCOMPARE(u.store().undoToast(), std::optional(toast));
        } else {
            QCOMPARE(u.store().undoToast()->kind, UndoToastKind::undone);
            QCOMPARE(u.store().undoToast()->fileCount, 5);
        }
        statuses.removeAll(QStringLiteral("Indexing…"));
        if (lastErrorStart.isEmpty()) {
            QCOMPARE(statuses, QStringList{"Undid 5 files"});
            QCOMPARE(u.store().lastError(), std::nullopt);
        } else {
            QCOMPARE(statuses, QStringList());
            QVERIFY2(u.store().lastError().value_or(QString()).startsWith(lastErrorStart),
                     qPrintable(u.store().lastError().value_or(QString())));
        }
        // Flags and overrides follow the disk, and were saved.
        const PersistedAppState saved = u.savedState();
        for (qsizetype n = 0; n < logs.size(); ++n) {
            const OperationLog &log = logs.at(n);
            const bool undone = places.at(n) == QStringLiteral("Downloads");
            const bool gone = places.at(n) == QStringLiteral("-");
            QCOMPARE(saved.logStateOverrides.contains(log.id), undone || gone);
            if (!saved.logStateOverrides.contains(log.id)) continue;
            const OperationLogStateOverride &stateOverride = saved.logStateOverrides.value(log.id);
            QCOMPARE(stateOverride.canUndo, false);
            QCOMPARE(stateOverride.canRedo, undone);
            QCOMPARE(stateOverride.undoneAt.has_value(), undone);
        }
    }

    // Undo acts only on the file it organised: another one in its place is left there, with the reason on
    // its log, and is counted as not done.
    void aChangedFileIsLeftAlone_data()
    {
        QTest::addColumn<QString>("change"); // what happens at the organised file's place before the undo
        QTest::addColumn<RuleActionKind>("kind");
        QTest::newRow("unchanged file") << "" << RuleActionKind::moveToFolder;
        QTest::newRow("replaced file") << "replace" << RuleActionKind::moveToFolder;
        QTest::newRow("swapped for a folder") << "folder" << RuleActionKind::moveToFolder;
        QTest::newRow("edited copy") << "edit" << RuleActionKind::copyToFolder;
    }
    void aChangedFileIsLeftAlone()
    {
        QFETCH(QString, change);
        QFETCH(RuleActionKind, kind);
        UndoFixture u;
        const QString organised = u.path("Sorted/f.txt");
        const QList<OperationLog> logs =
            u.execute({plan(writeFile(u.path("Downloads/f.txt"), "the original"), organised, kind)});
        QVERIFY(logs.first().organizedFile);
        if (change == u"replace") {
            QFile::remove(organised);
            writeFile(organised, "another file");
        } else if (change == u"folder") {
            QFile::remove(organised);
            QVERIFY(QDir().mkpath(organised));
        } else if (change == u"edit") {
            QFile file(organised);
            QVERIFY(file.open(QIODevice::Append));
            file.write(" with the user's edits");
        }
        const QByteArray before = QFileInfo(organised).isFile() ? StoreFixture::fileBytes(organised) : QByteArray();

        u.store().undoLast();
        u.finishFileWork();
        const OperationLog &log = u.logOf(logs.first().id);
        if (change.isEmpty()) {
            QVERIFY(!QFileInfo::exists(organised) || kind == RuleActionKind::copyToFolder);
            QCOMPARE(u.store().lastError(), std::nullopt);
            QVERIFY(log.canRedo);
            return;
        }
        QVERIFY(QFileInfo::exists(organised));
        QCOMPARE(QFileInfo(organised).isDir(), change == u"folder");
        if (!before.isEmpty()) QCOMPARE(StoreFixture::fileBytes(organised), before);
        QCOMPARE(QFileInfo::exists(u.path("Downloads/f.txt")), kind == RuleActionKind::copyToFolder);
        const QString reason = QStringLiteral("The file was changed, so it was not undone");
        QCOMPARE(u.store().lastError(), std::optional(reason));
        QCOMPARE(log.errorMessage, std::optional(reason));
        QVERIFY(!log.canUndo && !log.canRedo);
        // The reason reaches the ledger, and so the next launch's history.
        // The ledger write is handed to a sealing thread first: wait for the store's own hand-over to
        // settle, not only for appends the ledger has already been given.
        u.store().ledgerWritesSettled().waitForFinished();
        QTRY_VERIFY(u.store().pendingLedgerLogs().isEmpty());
        const QList<OperationLog> stored = u.store().operationLedgerStore().loadLogs();
        const auto inLedger = std::ranges::find(stored, log.id, &OperationLog::id);
        QVERIFY(inLedger != stored.cend());
        QCOMPARE(inLedger->errorMessage, std::optional(reason));
    }

    // Items moved to the Trash in one run, some of them put back by hand before the undo: the undo takes
    // back the others and names the first left behind with why, folders as folders; the log of each one
    // left is locked with that reason, which the ledger keeps.
    void partialUndoNamesWhatWasLeft_data()
    {
        QTest::addColumn<QStringList>("items"); // a trailing "/" makes a folder
        QTest::addColumn<QStringList>("restoredByHand");
        QTest::addColumn<QString>("lastError");
        const QString trashReason = QStringLiteral("No longer in the Trash, so it cannot be undone");
        QTest::newRow("one of three empty folders")
            << QStringList{"Old A/", "Old B/", "Old C/"} << QStringList{"Old B/"}
            << QStringLiteral("Undid 2 folders; “Old B”: ") + trashReason;
        QTest::newRow("two of three files")
            << QStringList{"a.txt", "b.txt", "c.txt"} << QStringList{"a.txt", "b.txt"}
            << QStringLiteral("Undid 1 file; “b.txt”: ") + trashReason + QStringLiteral(" (1 more item was not completed)");
        QTest::newRow("a file among folders")
            << QStringList{"Old A/", "d.txt", "Old C/"} << QStringList{"Old C/"}
            << QStringLiteral("Undid 2 items; “Old C”: ") + trashReason;
    }
    void partialUndoNamesWhatWasLeft()
    {
        QFETCH(QStringList, items);
        QFETCH(QStringList, restoredByHand);
        QFETCH(QString, lastError);
        UndoFixture u;
        QList<OrganizationPlan> plans;
        for (const QString &item : items) {
            const QString source = u.path("Desktop/" + item);
            if (item.endsWith(u'/')) QVERIFY(QDir().mkpath(source));
            else writeFile(source);
            plans.append(plan(QDir::cleanPath(source), QDir::cleanPath(source), RuleActionKind::moveToTrash));
        }
        const QList<OperationLog> logs = u.execute(plans);
        QList<QUuid> left;
        for (const OperationLog &log : logs) {
            const QString name = log.sourceURL.fileName() + (log.isFolder ? QStringLiteral("/") : QString());
            if (!restoredByHand.contains(name)) continue;
            QVERIFY(QDir().rename(log.destinationURL.toLocalFile(), log.sourceURL.toLocalFile()));
            left.append(log.id);
        }

        u.store().undoLast();
        u.finishFileWork();
        QCOMPARE(u.store().lastError(), std::optional(lastError));
        for (const QUuid &id : std::as_const(left)) {
            const OperationLog &log = u.logOf(id);
            QVERIFY(!log.canUndo && !log.canRedo);
            QCOMPARE(log.statusTitle(ZavikLanguage::english), QStringLiteral("Locked"));
            QCOMPARE(log.errorMessage, std::optional(QStringLiteral("No longer in the Trash, so it cannot be undone")));
        }
        u.store().ledgerWritesSettled().waitForFinished();
        QTRY_VERIFY(u.store().pendingLedgerLogs().isEmpty());
        const QList<OperationLog> stored = u.store().operationLedgerStore().loadLogs();
        for (const QUuid &id : std::as_const(left)) {
            const auto inLedger = std::ranges::find(stored, id, &OperationLog::id);
            QVERIFY(inLedger != stored.cend());
            QCOMPARE(inLedger->errorMessage, u.logOf(id).errorMessage);
        }
    }

    // A log whose file is gone is no longer offered, so the next undo reaches the older transaction.
    void goneFileDoesNotBlockOlderUndo()
    {
        UndoFixture u;
        const QList<OperationLog> older = u.fiveMoves();
        const QList<OperationLog> newer =
            u.execute({plan(writeFile(u.path("Downloads/n.txt")), u.path("Sorted/n.txt"))});
        QFile::remove(u.path("Sorted/n.txt"));
        u.store().undoLast();
        u.finishFileWork();
        QCOMPARE(u.store().lastError(), std::optional<QString>(QStringLiteral("Undo failed; the files may have been moved or deleted")));
        QVERIFY(!u.logOf(newer.first().id).canUndo && !u.logOf(newer.first().id).canRedo);
        QCOMPARE(ids(ZavikStore::latestUndoTransaction(u.store().logs())).size(), older.size());
    }

    // A run copied files to Backup and then deleted some originals for good: the undo takes back only the
    // copies whose original is still there, keeps the others and names one, and no undone row names a
    // place the file is not. Redo then repeats what was undone and nothing else.
    void undoKeepsTheCopyOfADeletedOriginal_data()
    {
        QTest::addColumn<QStringList>("deleted"); // of a.bin, b.bin, c.bin, whose originals the run deleted
        QTest::addColumn<bool>("restarted");      // the history comes back from the ledger before the undo
        QTest::addColumn<QString>("lastError");
        const QString kept = QStringLiteral("The original no longer exists, so its copy was kept");
        QTest::newRow("every original deleted")
            << QStringList{"a.bin", "b.bin", "c.bin"} << false
            << QStringLiteral("“c.bin”: ") + kept + QStringLiteral(" (2 more items were not completed)");
        QTest::newRow("one original deleted")
            << QStringList{"b.bin"} << false << QStringLiteral("Undid 2 files; “b.bin”: ") + kept;
        QTest::newRow("after a restart") << QStringList{"a.bin"} << true
                                         << QStringLiteral("Undid 2 files; “a.bin”: ") + kept;
    }
    void undoKeepsTheCopyOfADeletedOriginal()
    {
        QFETCH(QStringList, deleted);
        QFETCH(bool, restarted);
        QFETCH(QString, lastError);
        UndoFixture u;
        const QStringList names{"a.bin", "b.bin", "c.bin"};
        QList<OrganizationPlan> plans;
        for (const QString &name : names) {
            const QString source = writeFile(u.path("Downloads/" + name), name.toUtf8());
            plans.append(plan(source, u.path("Backup/" + name), RuleActionKind::copyToFolder));
            if (deleted.contains(name)) plans.append(plan(source, source, RuleActionKind::deletePermanently));
        }
        const QList<OperationLog> logs = u.execute(plans);
        if (restarted) u.reopenWithHistory(logs.size()).setAppLanguage(ZavikLanguage::english);
        ZavikStore &store = u.store();
        const auto backup = [&] { return QDir(u.path("Backup")).entryList(QDir::Files); };
        const auto trashed = [&] { return QDir(u.f.root.filePath("xdg/Trash/files")).entryList(QDir::Files); };
        const auto copyLogs = [&] {
            QList<OperationLog> copies;
            for (const OperationLog &log : store.logs())
                if (log.actionKind == RuleActionKind::copyToFolder) copies.append(log);
            return copies;
        };
        const QString keptReason = QStringLiteral("The original no longer exists, so its copy was kept");

        store.undoLast();
        u.finishFileWork();
        QCOMPARE(backup(), deleted);
        for (const QString &name : deleted)
            QCOMPARE(StoreFixture::fileBytes(u.path("Backup/" + name)), name.toUtf8());
        QCOMPARE(trashed().size(), names.size() - deleted.size());
        QCOMPARE(store.lastError(), std::optional(lastError));
        QCOMPARE(copyLogs().size(), names.size());
        for (const OperationLog &log : copyLogs()) {
            const bool isKept = deleted.contains(log.sourceURL.fileName());
            QCOMPARE(log.isUndone(), !isKept);
            // An undone row names where its file is; a kept one stays locked and says why.
            if (log.isUndone()) QVERIFY(QFileInfo::exists(log.sourceURL.toLocalFile()));
            if (isKept) {
                QVERIFY(!log.canUndo && !log.canRedo);
                QCOMPARE(log.errorMessage, std::optional(keptReason));
            }
        }

        // Redo makes again the copies undone, and touches the kept ones not at all.
        store.redoLast();
        u.finishFileWork();
        // With nothing to redo the request says nothing; a complete redo clears what the undo said.
        const bool wasRedone = deleted.size() < names.size();
        QCOMPARE(store.lastError(), wasRedone ? std::nullopt : std::optional(lastError));
        QCOMPARE(backup(), names);
        QCOMPARE(trashed().size(), names.size() - deleted.size());
        for (const OperationLog &log : copyLogs())
            QCOMPARE(log.canUndo, !deleted.contains(log.sourceURL.fileName()));
        QVERIFY(store.latestRedoTransaction().isEmpty());
    }

    // A slice's log states are on disk as soon as its files have moved, before the store has even seen
    // the slice: a launch after a crash at that moment finds the logs undone, and its first save takes
    // the journaled states in and lets the journal go.
    void movedSliceReachesTheNextLaunchBeforeItIsApplied()
    {
        UndoFixture u;
        const QList<OperationLog> logs = u.fiveMoves();
        u.store().undoLast();
        // The walk on a thread of its own, as in the app: its slices wait in the store's event queue.
        std::thread walk([&u] { u.scheduling.runUserInitiated(); });
        walk.join();
        QVERIFY(u.logOf(logs.first().id).canUndo);
        QCOMPARE(u.where(fiveNames), QStringList(5, QStringLiteral("Downloads")));
        const QString journal = u.f.dataPath(QStringLiteral("log-state-journal.zavik"));
        QVERIFY(QFile::exists(journal));
        u.scheduling.drop();

        ZavikStore &next = u.f.reopen(); // the slices never applied, as after a crash
        const auto written = next.stateStore().load(false);
        QVERIFY(written && *written);
        QVERIFY(!(*written)->logStateOverrides.contains(logs.first().id)); // the state file alone is behind
        next.startUp();
        u.scheduling.drain();
        next.reconcileLedgerAfterLaunch();
        QVERIFY(QTest::qWaitFor([&] { return next.logs().size() >= logs.size(); }, 60'000));
        for (const OperationLog &log : logs) {
            const OperationLog &loaded = u.logOf(log.id);
            QVERIFY(!loaded.canUndo && loaded.canRedo);
            QCOMPARE(loaded.sourceURL, log.sourceURL);
        }
        next.saveState();
        u.f.settle();
        QVERIFY(!QFile::exists(journal));
        QVERIFY(next.stateStore().load(false).value()->logStateOverrides.contains(logs.first().id));
    }

    // A quit run moved more files than the history holds, and its files never begun, recorded after them,
    // would push the moved ones out: undo still takes every moved file back, read from the ledger by the
    // run's batch, in the same session or after a restart, and tells its progress on the status line. A
    // redo then repeats the whole run.
    void undoReachesTheWholeRun_data()
    {
        QTest::addColumn<bool>("restarted");
        QTest::newRow("same session") << false;
        QTest::newRow("after a restart") << true;
    }

    void undoReachesTheWholeRun()
    {
        QFETCH(bool, restarted);
        UndoFixture u;
        const int moved = int(OperationLog::completedCapacity) + 40;
        u.recordQuitRun(moved, 12'000);
        if (restarted) u.restart();
        QCOMPARE(std::ranges::count_if(u.store().logs(), &OperationLog::canUndo), OperationLog::completedCapacity);

        QStringList said;
        connect(&u.store(), &ZavikStore::statusMessageChanged, &u.store(),
                [&] { said.append(u.store().statusMessage()); });
        u.store().undoLast();
        u.finishFileWork();
        QCOMPARE(u.filesIn("Downloads"), moved);
        QCOMPARE(u.filesIn("Sorted"), 0);
        QVERIFY(said.contains(QStringLiteral("Undid 10040 files")));
        QCOMPARE(said.first(), QStringLiteral("Undoing: 0 of 10040 files"));
        QVERIFY(said.contains(QStringLiteral("Undoing: 10040 of 10040 files")));
        QCOMPARE(u.store().lastError(), std::nullopt);
        QVERIFY(std::ranges::none_of(u.store().logs(), &OperationLog::canUndo));
        if (!restarted) return;

        // The logs beyond the history are recorded as undone too: after another restart the redo finds them.
        u.restart();
        QVERIFY(std::ranges::none_of(u.store().logs(), &OperationLog::canUndo));
        u.store().redoLast();
        u.finishFileWork();
        QCOMPARE(u.filesIn("Sorted"), moved);
        QCOMPARE(u.store().undoToast()->title(ZavikLanguage::english), QStringLiteral("Redid 10040 files"));
    }

    // The status line follows a long walk while it runs, and whatever the walk has handed over by the time
    // the GUI thread looks is taken in at once. Before, a GUI thread slower than the walk worked through the
    // waiting slices one by one in a single turn of its event loop, applying each to the history and
    // announcing each, and the screen showed only where that turn ended.
    void progressFollowsTheWalk()
    {
        UndoFixture u;
        u.recordQuitRun(1'000, 0);
        QStringList said;
        connect(&u.store(), &ZavikStore::statusMessageChanged, &u.store(),
                [&] { said.append(u.store().statusMessage()); });
        int historyChanges = 0;
        connect(&u.store(), &ZavikStore::logsChanged, &u.store(), [&] { ++historyChanges; });
        QSemaphore paused;
        QSemaphore resume;
        std::atomic<int> steps = 0;
        u.onStep = [&](Step step) {
            if (step == Step::rename && ++steps == 450) {
                paused.release();
                resume.acquire();
            }
        };
        u.store().undoLast();
        QCOMPARE(u.scheduling.userInitiated.size(), 1);
        std::thread walk(u.scheduling.userInitiated.takeFirst());
        const auto joined = qScopeGuard([&] {
            resume.release();
            walk.join();
        });
        // The walk waits at its 450th file, a few slices of 100 files or fewer handed over.
        QVERIFY(paused.tryAcquire(1, 60'000));
        deliverPostedEvents();
        QCOMPARE(said.size(), 2);
        QCOMPARE(said.first(), QStringLiteral("Undoing: 0 of 1000 files"));
        const QRegularExpressionMatch progress =
            QRegularExpression(QStringLiteral("^Undoing: (\\d+) of 1000 files$")).match(said.last());
        QVERIFY2(progress.hasMatch(), qPrintable(said.last()));
        QVERIFY(progress.captured(1).toInt() >= 350 && progress.captured(1).toInt() < 450);
        QCOMPARE(historyChanges, 1);

        resume.release();
        QVERIFY(QTest::qWaitFor([&] { return !u.store().isUndoRedoInFlight(); }, 60'000));
        QVERIFY(said.contains(QStringLiteral("Undid 1000 files")));
        QCOMPARE(u.filesIn("Downloads"), 1'000);
    }

    // Records of the run that do not open cannot be undone: said before the walk and after it, with
    // their number, while the rest goes back.
    void unreadableRecordsAreNamed()
    {
        UndoFixture u;
        const QList<OperationLog> logs = u.fiveMoves();
        OperationLog lost = logs.first();
        lost.id = QUuid::createUuid();
        OperationLedgerStore other(
            u.f.dataPath(QStringLiteral("OperationLedger")),
            [](const QByteArray &) { return zavik::Persisted<QByteArray>(QByteArray("not sealed")); },
            [](const QByteArray &) { return zavik::Persisted<QByteArray>(QByteArray()); });
        other.appendAsynchronously(lost);
        other.waitForPendingAppends();

        QStringList errors;
        connect(&u.store(), &ZavikStore::lastErrorChanged, &u.store(), [&] {
            errors.append(u.store().lastError().value_or(QString()));
        });
        u.store().undoLast();
        u.finishFileWork();
        QCOMPARE(u.where(fiveNames), QStringList(5, QStringLiteral("Downloads")));
        QVERIFY(!errors.isEmpty());
        QCOMPARE(errors.first(), QStringLiteral("1 file of this run cannot be undone: its record cannot be read"));
        QCOMPARE(u.store().lastError().value_or(QString()),
                 QStringLiteral("1 file of this run was not undone: its record could not be read"));
    }

    // An undo and a redo end with a toast as a run does, in the user's language; the redo's toast undoes
    // the same files through the run's snapshot again.
    void undoAndRedoSayWhatTheyDid()
    {
        UndoFixture u;
        const QList<OperationLog> logs = u.fiveMoves();
        u.store().undoLast();
        u.finishFileWork();
        const ZavikUndoToastState undone = *u.store().undoToast();
        QCOMPARE(undone.kind, UndoToastKind::undone);
        QCOMPARE(undone.title(ZavikLanguage::english), QStringLiteral("Undid 5 files"));
        QCOMPARE(undone.createdAt, u.f.time.now());

        u.store().redoLast();
        u.finishFileWork();
        const ZavikUndoToastState redone = *u.store().undoToast();
        QCOMPARE(redone.kind, UndoToastKind::redone);
        QCOMPARE(redone.title(ZavikLanguage::german), QStringLiteral("5 Dateien erneut aufgeräumt"));
        QCOMPARE(redone.snapshotID, *logs.first().snapshotID);
        QVERIFY(redone.id != undone.id);

        u.store().performToastUndo();
        u.finishFileWork();
        QCOMPARE(u.where(fiveNames), QStringList(5, QStringLiteral("Downloads")));
        QCOMPARE(u.store().undoToast()->kind, UndoToastKind::undone);
        // Its time runs as a run's toast's does.
        u.f.time.advance(ZavikStore::undoToastDuration.count());
        QCOMPARE(u.store().undoToast(), std::nullopt);
    }

    // Quitting right after a redo, its saves still on their way: the next launch reads the newest state,
    // each log redone, though the undo before it wrote the same overrides the other way round.
    void quittingWritesTheNewestState()
    {
        UndoFixture u;
        const QList<OperationLog> logs = u.fiveMoves();
        u.store().undoLast();
        u.finishFileWork();
        u.store().redoLast();
        u.scheduling.runUserInitiated();
        u.store().prepareForTermination();
        u.scheduling.drop();
        const PersistedAppState saved = *u.f.reopen().stateStore().load(false).value();
        for (const OperationLog &log : logs) {
            QVERIFY(saved.logStateOverrides.contains(log.id));
            QCOMPARE(saved.logStateOverrides.value(log.id).canUndo, true);
            QCOMPARE(saved.logStateOverrides.value(log.id).canRedo, false);
            QCOMPARE(saved.logStateOverrides.value(log.id).destinationPath, zavik::urlPath(log.destinationURL));
        }
    }

    // A walk whose every slice is in the journal ends without waiting for the state file: the journal,
    // flushed to the disk at its end, holds the outcome, and the save soon after takes it in and lets the
    // journal go. A journal that cannot be written leaves the outcome to a state file written at once.
    void outcomeIsDurableBeforeTheStateFileTakesItIn_data()
    {
        QTest::addColumn<bool>("journalWritable");
        QTest::newRow("journaled") << true;
        QTest::newRow("journal refused") << false;
    }

    void outcomeIsDurableBeforeTheStateFileTakesItIn()
    {
        QFETCH(bool, journalWritable);
        UndoFixture u;
        const QList<OperationLog> logs = u.fiveMoves();
        const QString journal = u.f.dataPath(QStringLiteral("log-state-journal.zavik"));
        if (!journalWritable) QVERIFY(QDir().mkpath(journal)); // a folder where the file would go
        u.f.settle();
        const QByteArray stateBefore = StoreFixture::fileBytes(u.f.dataPath(QStringLiteral("state.zavik")));
        u.store().undoLast();
        u.finishFileWork();
        QCOMPARE(u.where(fiveNames), QStringList(5, QStringLiteral("Downloads")));
        QCOMPARE(StoreFixture::fileBytes(u.f.dataPath(QStringLiteral("state.zavik"))) == stateBefore, journalWritable);
        QCOMPARE(QFileInfo(journal).isFile(), journalWritable);

        u.f.time.advance(1'000); // the save scheduled at the walk's end
        u.f.settle();
        QCOMPARE(QFileInfo(journal).isFile(), false);
        const PersistedAppState saved = *u.f.reopen().stateStore().load(false).value(); // the file alone
        for (const OperationLog &log : logs) {
            QVERIFY(saved.logStateOverrides.contains(log.id));
            QCOMPARE(saved.logStateOverrides.value(log.id).canRedo, true);
        }
    }

    // The file's earlier place is taken: it lands beside it, and the log and its saved override say where.
    void occupiedOriginalPlaceIsRecorded()
    {
        UndoFixture u;
        const QList<OperationLog> logs =
            u.execute({plan(writeFile(u.path("Downloads/report.pdf")), u.path("Sorted/report.pdf"))});
        writeFile(u.path("Downloads/report.pdf"), "newcomer");
        u.store().undoLast();
        u.finishFileWork();
        const QString restored = u.path("Downloads/report-1.pdf");
        QCOMPARE(zavik::urlPath(u.logOf(logs.first().id).sourceURL), QDir::cleanPath(restored));
        const PersistedAppState saved = u.savedState();
        QCOMPARE(saved.logStateOverrides.value(logs.first().id).sourcePath, QDir::cleanPath(restored));
    }

    // An execution that moved a file and then renamed it is unwound name first and rebuilt move first;
    // after undoing B and then A, redo brings back A, then B.
    // Undoing an execution takes away the folder its first move made once every file has left it; redo
    // makes it again. A folder the user put a file into stays.
    void undoRemovesTheFoldersTheRunMade_data()
    {
        QTest::addColumn<bool>("userFills");
        QTest::newRow("left empty") << false;
        QTest::newRow("the user put a file in") << true;
    }

    void undoRemovesTheFoldersTheRunMade()
    {
        QFETCH(bool, userFills);
        UndoFixture u;
        QVERIFY(!QFileInfo::exists(u.path("Sorted")));
        u.fiveMoves();
        if (userFills) writeFile(u.path("Sorted/mine.txt"));
        u.store().undoLast();
        u.finishFileWork();
        QCOMPARE(u.where(fiveNames), QStringList(5, QStringLiteral("Downloads")));
        QCOMPARE(QFileInfo::exists(u.path("Sorted")), userFills);
        QCOMPARE(QFileInfo::exists(u.path("Sorted/mine.txt")), userFills);
        QCOMPARE(u.store().lastError(), std::nullopt);

        u.store().redoLast();
        u.finishFileWork();
        QCOMPARE(u.where(fiveNames), QStringList(5, QStringLiteral("Sorted")));
        u.store().undoLast();
        u.finishFileWork();
        QCOMPARE(QFileInfo::exists(u.path("Sorted")), userFills);
    }

    // The log of the move that made the folder may be undone while the other files still lie in it (it
    // was recorded after theirs): the folder goes all the same once the last of them has left.
    void undoAfterARestartRemovesTheFolderTheRunMade()
    {
        UndoFixture u;
        QList<OrganizationPlan> plans;
        for (const QString &name : fiveNames)
            plans.append(plan(writeFile(u.path("Downloads/" + name)), u.path("Sorted/" + name)));
        const QDateTime second = QDateTime::currentDateTimeUtc().addSecs(-60);
        const QList<OperationLog> logs = u.execute(plans, [&](QList<OperationLog> &made) {
            for (OperationLog &log : made)
                log.createdAt = second;
            // The first move made the folder; its log is recorded last, so it is read back first.
            std::ranges::reverse(made);
        });
        QCOMPARE(logs.last().createdFolders, std::optional(QStringList{QDir::cleanPath(u.path("Sorted"))}));
        ZavikStore &next = u.reopenWithHistory(logs.size());
        QCOMPARE(ZavikStore::latestUndoTransaction(next.logs()).first().id, logs.last().id);
        next.undoLast();
        u.finishFileWork();
        QCOMPARE(u.where(fiveNames), QStringList(5, QStringLiteral("Downloads")));
        QVERIFY(!QFileInfo::exists(u.path("Sorted")));
        QCOMPARE(next.lastError(), std::nullopt);
    }

    // A file's pipeline made within one second, its logs read back from the ledger after a restart: undo
    // takes the steps back newest first, as they were made, whatever their identifiers, and the file is
    // back at its first name and place.
    void undoAfterARestartTakesAPipelineBackInOrder_data()
    {
        QTest::addColumn<QString>("middle"); // where the first step puts the file
        QTest::addColumn<QString>("last");
        QTest::addColumn<RuleActionKind>("firstStep");
        QTest::addColumn<RuleActionKind>("secondStep");
        QTest::newRow("rename, then move") << "Downloads/b.txt" << "Sorted/b.txt" << RuleActionKind::renameWithTemplate
                                           << RuleActionKind::moveToFolder;
        QTest::newRow("move, then rename") << "Sorted/a.txt" << "Sorted/b.txt" << RuleActionKind::moveToFolder
                                           << RuleActionKind::renameWithTemplate;
    }

    void undoAfterARestartTakesAPipelineBackInOrder()
    {
        QFETCH(QString, middle);
        QFETCH(QString, last);
        QFETCH(RuleActionKind, firstStep);
        QFETCH(RuleActionKind, secondStep);
        UndoFixture u;
        const QString first = writeFile(u.path("Downloads/a.txt"));
        const QDateTime second = QDateTime::currentDateTimeUtc().addSecs(-60);
        const QList<OperationLog> logs =
            u.execute({plan(first, u.path(middle), firstStep), plan(u.path(middle), u.path(last), secondStep)},
                      [&](QList<OperationLog> &made) {
                          // Identifiers falling as the steps go: in their order the first step looks newest.
                          made[0].id = QUuid(QStringLiteral("ffffffff-ffff-4fff-bfff-ffffffffffff"));
                          made[1].id = QUuid(QStringLiteral("00000000-0000-4000-8000-000000000001"));
                          for (OperationLog &log : made)
                              log.createdAt = second;
                      });
        QCOMPARE(logs.size(), 2);
        QVERIFY(QFileInfo::exists(u.path(last)));

        ZavikStore &next = u.reopenWithHistory(logs.size());
        next.undoLast();
        u.finishFileWork();
        QVERIFY(QFileInfo::exists(first));
        QVERIFY(!QFileInfo::exists(u.path(middle)));
        QVERIFY(!QFileInfo::exists(u.path(last)));
        QCOMPARE(next.lastError(), std::nullopt);
    }

    void redoFollowsUndoOrder()
    {
        UndoFixture u;
        const QString original = writeFile(u.path("Downloads/a.txt"));
        const QList<OperationLog> a = u.execute({plan(original, u.path("Sorted/a.txt")),
                                                 plan(u.path("Sorted/a.txt"), u.path("Sorted/b.txt"),
                                                      RuleActionKind::renameWithTemplate)});
        const QList<OperationLog> b =
            u.execute({plan(u.path("Sorted/b.txt"), u.path("Sorted/c.txt"), RuleActionKind::renameWithTemplate)});
        const auto existing = [&u] {
            QStringList found;
            for (const char *name : {"Downloads/a.txt", "Sorted/a.txt", "Sorted/b.txt", "Sorted/c.txt"})
                if (QFileInfo::exists(u.path(QString::fromLatin1(name)))) found.append(QString::fromLatin1(name));
            return found;
        };
        const auto step = [&u](void (ZavikStore::*request)()) {
            u.f.time.advance(1000);
            (u.store().*request)();
            u.finishFileWork();
            QCOMPARE(u.store().lastError(), std::nullopt);
        };
        step(&ZavikStore::undoLast);
        QCOMPARE(existing(), QStringList{"Sorted/b.txt"});
        step(&ZavikStore::undoLast);
        QCOMPARE(existing(), QStringList{"Downloads/a.txt"});
        step(&ZavikStore::redoLast);
        QCOMPARE(existing(), QStringList{"Sorted/b.txt"});
        step(&ZavikStore::redoLast);
        QCOMPARE(existing(), QStringList{"Sorted/c.txt"});
        QVERIFY(u.store().latestRedoTransaction().isEmpty());
        QCOMPARE(ids(ZavikStore::latestUndoTransaction(u.store().logs())), ids(b));
    }

    void entryPoints()
    {
        UndoFixture u;
        // Nothing undoable: nothing happens at all.
        QSignalSpy status(&u.store(), &ZavikStore::statusMessageChanged);
        u.store().undoLast();
        u.store().redoLast();
        QVERIFY(u.scheduling.userInitiated.isEmpty());
        QVERIFY(u.store().pendingSelfGeneratedOperationPaths().isEmpty());
        QCOMPARE(status.count(), 0);

        const QList<OperationLog> older = u.fiveMoves();
        const QList<OperationLog> newer = u.execute({plan(writeFile(u.path("Downloads/n.txt")), u.path("Sorted/n.txt"))});
        QVERIFY(!u.store().undoLatestTransaction(older.first().id)); // not the latest transaction
        QVERIFY(u.scheduling.userInitiated.isEmpty());
        QVERIFY(u.store().undoLatestTransaction(newer.first().id));
        // In flight: later requests are dropped, the toast's too, which keeps its toast.
        ZavikUndoToastState toast;
        toast.fileCount = 5;
        toast.snapshotID = *older.first().snapshotID;
        u.store().setUndoToast(toast);
        u.store().undoLast();
        u.store().redoLast();
        u.store().performToastUndo();
        QCOMPARE(u.scheduling.userInitiated.size(), 1);
        QCOMPARE(u.store().undoToast(), std::optional(toast));
        // The pointer that clicked it leaving does not start its hide again.
        u.store().holdUndoToast(toast.id, true);
        u.store().holdUndoToast(toast.id, false);
        u.f.time.advance(ZavikStore::undoToastDuration.count() + 1);
        QCOMPARE(u.store().undoToast(), std::optional(toast));
        u.heldAtFirstStep.reset();
        u.finishFileWork();
        QCOMPARE(u.where({"n.txt"}), QStringList{"Downloads"});
        // Its paths were held before its first file step, and still are once it has ended.
        QVERIFY(u.heldAtFirstStep);
        QVERIFY(u.heldAtFirstStep->contains(QDir::cleanPath(u.path("Sorted/n.txt"))));
        QVERIFY(u.heldAtFirstStep->contains(QDir::cleanPath(u.path("Downloads/n.txt"))));
        QVERIFY(u.store().pendingSelfGeneratedOperationPaths().contains(QDir::cleanPath(u.path("Sorted/n.txt"))));

        QCOMPARE(u.store().undoToast()->kind, UndoToastKind::undone); // any complete undo replaces the toast
        // The toast's undo takes its own execution.
        u.store().setUndoToast(toast);
        u.store().performToastUndo();
        u.finishFileWork();
        QCOMPARE(u.where(fiveNames), QStringList(5, QStringLiteral("Downloads")));
        QCOMPARE(u.store().undoToast()->kind, UndoToastKind::undone);
        // Once nothing of it is undoable, the toast says so and goes.
        u.store().setUndoToast(toast);
        u.store().performToastUndo();
        QVERIFY(u.scheduling.userInitiated.isEmpty());
        QCOMPARE(u.store().statusMessage(), QStringLiteral("Undo prompt expired"));
        QCOMPARE(u.store().undoToast(), std::nullopt);
    }

    // The program's own tags follow the file, go with an undone tag and come back, once, with its redo.
    void localTags()
    {
        UndoFixture u;
        const QString file = writeFile(u.path("Downloads/t.txt"));
        OrganizationPlan tagging = plan(file, file, RuleActionKind::assignLocalTag);
        tagging.actionValue = QStringLiteral("Invoices");
        u.execute({tagging});
        const auto assigned = [&u] {
            QStringList lines;
            for (const FileTagAssignment &assignment : u.store().fileTagAssignments()) {
                const auto tag = std::ranges::find(u.store().tags(), assignment.tagID, &ZavikTag::id);
                lines.append(QFileInfo(assignment.fileURL.toLocalFile()).fileName() + QLatin1Char(':') +
                             (tag == u.store().tags().cend() ? QString() : tag->name));
            }
            return lines;
        };
        QCOMPARE(assigned(), QStringList{"t.txt:Invoices"});
        u.execute({plan(file, u.path("Sorted/t.txt"))}); // the tag follows the move

        u.store().undoLast(); // the move: the assignment comes back with the file
        u.finishFileWork();
        QCOMPARE(assigned(), QStringList{"t.txt:Invoices"});
        QCOMPARE(u.store().fileTagAssignments().first().fileURL, zavik::standardizedFileURL(QUrl::fromLocalFile(file)));
        u.f.time.advance(1000);
        u.store().undoLast(); // the tag itself: assignment gone, tag kept
        u.finishFileWork();
        QCOMPARE(assigned(), QStringList());
        QVERIFY(std::ranges::any_of(u.store().tags(), [](const ZavikTag &tag) { return tag.name == "Invoices"; }));

        QList<ZavikTag> tags = u.store().tags();
        tags.removeIf([](const ZavikTag &tag) { return tag.name == "Invoices"; });
        u.store().setTags(tags);
        u.store().redoLast();
        u.finishFileWork();
        QCOMPARE(assigned(), QStringList{"t.txt:Invoices"});
        QCOMPARE(std::ranges::count(u.store().tags(), QStringLiteral("Invoices"), &ZavikTag::name), 1);
    }

    void undoSelectors_data()
    {
        QTest::addColumn<QList<OperationLog>>("logs");
        QTest::addColumn<QList<int>>("latest");     // positions in `logs`
        QTest::addColumn<QList<int>>("ofSnapshot"); // of the first log's snapshot
        const QUuid s1 = QUuid::createUuid(), s2 = QUuid::createUuid();
        const QUuid b1 = QUuid::createUuid(), b2 = QUuid::createUuid();
        QTest::newRow("two batches, one snapshot")
            << QList<OperationLog>{selectorLog(true, false, s1, b2), selectorLog(true, false, s1, b1),
                                   selectorLog(true, false, s1, b2), selectorLog(true, false, s2, b1)}
            << QList<int>{0, 2} << QList<int>{0, 1, 2};
        QTest::newRow("no batch: its snapshot")
            << QList<OperationLog>{selectorLog(true, false, s1, {}), selectorLog(true, false, s2, {}),
                                   selectorLog(true, false, s1, b1)}
            << QList<int>{0, 2} << QList<int>{0, 2};
        QTest::newRow("neither: that log alone")
            << QList<OperationLog>{selectorLog(true, false, {}, {}), selectorLog(true, false, {}, {})} << QList<int>{0}
            << QList<int>{};
        QTest::newRow("partly undone batch")
            << QList<OperationLog>{selectorLog(false, true, s1, b1), selectorLog(true, false, s1, b1),
                                   selectorLog(false, false, s1, b1), selectorLog(true, false, s1, b1)}
            << QList<int>{1, 3} << QList<int>{1, 3};
        QTest::newRow("nothing undoable") << QList<OperationLog>{selectorLog(false, true, s1, b1)} << QList<int>{}
                                          << QList<int>{};
    }

    void undoSelectors()
    {
        QFETCH(QList<OperationLog>, logs);
        QFETCH(QList<int>, latest);
        QFETCH(QList<int>, ofSnapshot);
        const auto at = [&logs](const QList<int> &positions) {
            QList<QUuid> result;
            for (const int position : positions)
                result.append(logs.at(position).id);
            return result;
        };
        QCOMPARE(ids(ZavikStore::latestUndoTransaction(logs)), at(latest));
        if (logs.first().snapshotID)
            QCOMPARE(ids(ZavikStore::latestUndoTransaction(logs, *logs.first().snapshotID)), at(ofSnapshot));
    }

    // Redo anchors on the log undone last; without undo times, on the first redoable log.
    void redoSelector()
    {
        UndoFixture u;
        const QUuid s1 = QUuid::createUuid(), s2 = QUuid::createUuid();
        const QList<OperationLog> logs{selectorLog(false, true, s2, {}), selectorLog(true, false, s1, {}),
                                       selectorLog(false, true, {}, {}), selectorLog(false, true, s1, {})};
        u.store().setLogs(logs);
        QCOMPARE(ids(u.store().latestRedoTransaction()), QList<QUuid>{logs[0].id});
        UndoRedoBatchOutcome outcome;
        outcome.results = {{logs[1].id, QUrl::fromLocalFile(u.path("x"))}};
        u.store().applyUndoResults({logs[1]}, outcome);
        QCOMPARE(ids(u.store().latestRedoTransaction()), (QList<QUuid>{logs[1].id, logs[3].id}));
    }
};

QTEST_GUILESS_MAIN(TestStoreUndo)
#include "tst_store_undo.moc"
