#include "store/support_manual_scheduling.h"
#include "store/support_files.h"
#include "store/support_store_fixture.h"

#include "model/standardized_path.h"

#include <QFile>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <unistd.h>

using Step = zavik::FileManager::Step;
using zavik::standardizedPath;

namespace {

// A store whose Trash is a home Trash in the fixture's folder (no volumes), scanned when the test lets
// background work go. `canned` replaces the scan's answer; `beforeRemoving` sees each item a deletion
// is about to remove.
struct TrashFixture {
    ManualScheduling scheduling;
    std::optional<TrashScanResult> canned;
    std::function<void(const QString &path)> beforeRemoving;
    std::function<void(const QString &path)> afterCheck; // between the Trash's last check and the deletion
    QStringList failingNames; // removals of items with these names fail with EACCES
    int scans = 0;
    std::unique_ptr<StoreFixture> fixture;

    TrashFixture()
    {
        fixture = std::make_unique<StoreFixture>([this](ZavikStoreDependencies &dependencies) {
            scheduling.install(dependencies);
            dependencies.scanTrash = [this](const zavik::CancellationToken &cancellation) {
                ++scans;
                TrashScanResult result =
                    canned ? *canned
                           : zavik::TrashScanner(trashPath(), [] { return QList<zavik::MountEntry>(); }, getuid())
                                 .scanWithDiagnostics(cancellation);
                return result;
            };
            dependencies.fileFaults = [this](Step step, const QString &path) {
                if (step != Step::removeItem) return 0;
                if (beforeRemoving) beforeRemoving(path);
                return failingNames.contains(QFileInfo(path).fileName()) ? EACCES : 0;
            };
            dependencies.afterTrashItemCheck = [this](const QString &path) {
                if (afterCheck) afterCheck(path);
            };
        });
    }

    ZavikStore &store() { return *fixture->store; }
    QString trashPath(const QString &relative = {}) const
    {
        return QDir(fixture->root.filePath(QStringLiteral("home/.local/share/Trash"))).filePath(relative);
    }

    // An item trashed on `trashedOn` (no info file when invalid) holding `bytes`.
    QString trashFile(const QString &name, qsizetype bytes, QDate trashedOn)
    {
        QDir().mkpath(trashPath(QStringLiteral("files")));
        QDir().mkpath(trashPath(QStringLiteral("info")));
        const QString path = trashPath(QStringLiteral("files/") + name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(bytes, 'x')) != bytes) qFatal("cannot write");
        if (trashedOn.isValid()) writeInfo(name, trashedOn);
        return path;
    }
    void writeInfo(const QString &name, QDate trashedOn)
    {
        QFile info(trashPath(QStringLiteral("info/") + name + QStringLiteral(".trashinfo")));
        if (!info.open(QIODevice::WriteOnly)) qFatal("cannot write info");
        info.write("[Trash Info]\nPath=/home/someone/" + name.toUtf8() + "\nDeletionDate=" +
                   trashedOn.startOfDay().toString(Qt::ISODate).toUtf8() + "\n");
    }
    QString infoPath(const QString &name) const
    {
        return trashPath(QStringLiteral("info/") + name + QStringLiteral(".trashinfo"));
    }

    // Lets background work go until the future is done; file work runs on the store's execution threads.
    void waitFor(const QFuture<void> &future)
    {
        if (!QTest::qWaitFor(
                [&] {
                    scheduling.drain();
                    return future.isFinished();
                },
                10'000))
            qFatal("the Trash refresh did not finish");
        scheduling.drain();
    }
    void refresh(bool allowAutomaticPolicyExecution) { waitFor(store().refreshTrashRecordsNow(allowAutomaticPolicyExecution)); }
};

// The names in the Trash, sorted.
QStringList names(const QList<TrashRecord> &records)
{
    QStringList names;
    for (const TrashRecord &record : records)
        names.append(record.name);
    names.sort();
    return names;
}

TrashScanDiagnostic diagnostic(bool exists, bool isDirectory, bool isReadable,
                               std::optional<QString> error = std::nullopt)
{
    TrashScanDiagnostic diagnostic;
    diagnostic.rootURL = QUrl::fromLocalFile(QStringLiteral("/media/stick/.Trash-1000"));
    diagnostic.exists = exists;
    diagnostic.isDirectory = isDirectory;
    diagnostic.isReadable = isReadable;
    diagnostic.errorDescription = std::move(error);
    return diagnostic;
}

} // namespace

class TestStoreTrash : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The Trash counts as unreadable only when nothing was found and a folder that is there refused.
    void blockedFlag_data()
    {
        QTest::addColumn<QList<TrashScanDiagnostic>>("diagnostics");
        QTest::addColumn<bool>("withRecord");
        QTest::addColumn<bool>("blocked");
        const auto refused = diagnostic(true, true, false);
        const auto failed = diagnostic(true, true, true, QStringLiteral("Permission denied"));
        const auto missing = diagnostic(false, false, false);
        QTest::newRow("no Trash folder exists") << QList{missing, missing} << false << false;
        QTest::newRow("no folder examined") << QList<TrashScanDiagnostic>() << false << false;
        QTest::newRow("existing folder unreadable") << QList{missing, refused} << false << true;
        QTest::newRow("listing failed") << QList{failed} << false << true;
        QTest::newRow("one item found beside a refusing folder") << QList{refused, failed} << true << false;
        QTest::newRow("a planted file is no folder") << QList{diagnostic(true, false, false)} << false << false;
    }
    void blockedFlag()
    {
        QFETCH(QList<TrashScanDiagnostic>, diagnostics);
        QFETCH(bool, withRecord);
        QFETCH(bool, blocked);
        TrashFixture t;
        TrashScanResult result;
        result.diagnostics = diagnostics;
        if (withRecord) {
            TrashRecord record;
            record.url = QUrl::fromLocalFile(QStringLiteral("/media/stick/.Trash-1000/files/a"));
            record.name = QStringLiteral("a");
            result.records.append(record);
        }
        t.canned = result;
        t.refresh(false);
        QCOMPARE(t.store().isTrashAccessBlocked(), blocked);
        QCOMPARE(t.store().trashRecords().size(), withRecord ? 1 : 0);
    }

    // Only the newest of two requests publishes; the older one changes nothing and runs no clean-up.
    void backToBackRefreshes()
    {
        TrashFixture t;
        t.trashFile(QStringLiteral("old"), 10, QDate(2025, 1, 1));
        QSignalSpy records(&t.store(), &ZavikStore::trashRecordsChanged);
        QSignalSpy pruned(&t.store(), &ZavikStore::inaccessibleTrashItemPathsChanged);
        const QFuture<void> first = t.store().refreshTrashRecordsNow(true);
        const QFuture<void> second = t.store().refreshTrashRecordsNow(true);
        t.scheduling.runWorker(0); // the first scan answers, but too late
        QVERIFY(first.isFinished());
        QCOMPARE(records.size(), 0);
        QCOMPARE(pruned.size(), 0);
        QVERIFY(t.store().operationBatches().isEmpty());

        t.waitFor(second);
        // The second publishes, runs one clean-up and that clean-up's own refresh publishes the empty Trash.
        QCOMPARE(t.store().operationBatches().size(), 1);
        QCOMPARE(pruned.size(), 2);
        QVERIFY(t.store().trashRecords().isEmpty());
        QVERIFY(!QFile::exists(t.trashPath(QStringLiteral("files/old"))));
    }

    // A path leaves the inaccessible set once the item is gone from the Trash; every refresh notifies.
    void pruning()
    {
        TrashFixture t;
        const QString kept = standardizedPath(t.trashFile(QStringLiteral("kept"), 1, QDate(2026, 2, 28)));
        const QString gone = standardizedPath(t.trashPath(QStringLiteral("files/gone")));
        t.store().setInaccessibleTrashItemPaths({kept, gone});
        QSignalSpy changed(&t.store(), &ZavikStore::inaccessibleTrashItemPathsChanged);
        t.refresh(false);
        QCOMPARE(t.store().inaccessibleTrashItemPaths(), PathSet{kept});
        t.refresh(false);
        QCOMPARE(changed.size(), 2);
        QCOMPARE(names(t.store().trashRecords()), QStringList{QStringLiteral("kept")});
    }

    // Three old items deleted one by one in a background batch; failures are counted, shown, remembered.
    void automaticRun_data()
    {
        QTest::addColumn<QStringList>("failing");
        QTest::addColumn<OperationBatchStatus>("status");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("all succeed") << QStringList() << OperationBatchStatus::completed << QStringList();
        QTest::newRow("the middle one fails") << QStringList{QStringLiteral("b")}
                                              << OperationBatchStatus::partialFailed << QStringList{QStringLiteral("b")};
        QTest::newRow("all fail") << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}
                                  << OperationBatchStatus::failed
                                  << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    }
    void automaticRun()
    {
        QFETCH(QStringList, failing);
        QFETCH(OperationBatchStatus, status);
        QFETCH(QStringList, left);
        TrashFixture t;
        t.failingNames = failing;
        t.trashFile(QStringLiteral("a"), 1500, QDate(2025, 1, 1));
        t.trashFile(QStringLiteral("b"), 700, QDate(2025, 1, 2));
        t.trashFile(QStringLiteral("c"), 2500, QDate(2025, 1, 3));
        // Trashed a minute ago: its age is time in the Trash, not the content's.
        const QString fresh = t.trashFile(QStringLiteral("fresh"), 9, QDate(2026, 3, 1));
        QFile(fresh).setFileTime(QDateTime(QDate(2016, 1, 1), QTime(0, 0)), QFileDevice::FileModificationTime);
        t.store().setLastError(QStringLiteral("an earlier alert"));
        QStringList statuses;
        connect(&t.store(), &ZavikStore::statusMessageChanged, this,
                [&] { statuses.append(t.store().statusMessage()); });

        QStringList expectedLeft = left + QStringList{QStringLiteral("fresh")};
        expectedLeft.sort();

        t.refresh(true);
        QCOMPARE(statuses.first(), QStringLiteral("Emptying 3 items from Trash in the background"));

        QCOMPARE(t.store().operationBatches().size(), 1);
        const OperationBatchRecord batch = t.store().operationBatches().first();
        QCOMPARE(batch.status, status);
        QCOMPARE(batch.origin, OperationExecutionOrigin::background);
        QCOMPARE(batch.completedCount, qint64(3 - left.size()));
        QCOMPARE(batch.failedCount, qint64(left.size()));
        QCOMPARE(names(t.store().trashRecords()), expectedLeft);
        for (const QString &name : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")})
            QCOMPARE(QFile::exists(t.infoPath(name)), left.contains(name));

        PathSet inaccessible;
        for (const QString &name : left)
            inaccessible.insert(standardizedPath(t.trashPath(QStringLiteral("files/") + name)));
        QCOMPARE(t.store().inaccessibleTrashItemPaths(), inaccessible);
        QVERIFY(!t.store().isApplyingAutomaticTrashCleanup());
        QCOMPARE(t.store().suppressAppSweepUntil().value_or(QDateTime()), t.fixture->time.now().addSecs(3));

        // Each log keeps the place the item had before the Trash, as its .trashinfo says, and reads as the
        // policy's, not as organising of the user's (which ends the getting-started guide).
        for (const OperationLog &log : t.store().logs()) {
            QCOMPARE(log.actionValue.value_or(QString()),
                     QStringLiteral("/home/someone/") + QFileInfo(log.sourceURL.toLocalFile()).fileName());
            QVERIFY(log.isAutomaticTrashDeletion());
        }
        QCOMPARE(t.store().logs().size(), 3);

        if (status == OperationBatchStatus::completed) {
            QCOMPARE(t.store().statusMessage(), QStringLiteral("Emptied 3 items from Trash in the background, freeing 5 KB"));
            QVERIFY(!t.store().lastError());
            QVERIFY(!batch.errorMessage);
        } else {
            QVERIFY(batch.errorMessage && !batch.errorMessage->isEmpty());
            QCOMPARE(t.store().lastError().value_or(QString()), QStringLiteral("an earlier alert"));
            QCOMPARE(t.store().statusMessage(),
                     status == OperationBatchStatus::failed
                         ? QStringLiteral("Emptying Trash in the background failed: ") + *batch.errorMessage
                         : QStringLiteral("Emptied 2 items from Trash in the background; 1 could not be removed"));
            // Items that failed are skipped by later runs while they stay in the Trash.
            t.failingNames.clear();
            t.refresh(true);
            QCOMPARE(t.store().operationBatches().size(), 1);
            QCOMPARE(names(t.store().trashRecords()), expectedLeft);
        }
    }

    // Nothing runs without background automation, without permission from the caller, before the user is
    // through the onboarding (which tells of the policy), or while the Trash is unreadable.
    void automaticRunPreconditions_data()
    {
        QTest::addColumn<bool>("automation");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<bool>("onboarded");
        QTest::newRow("automation off") << false << true << true;
        QTest::newRow("caller does not allow it") << true << false << true;
        QTest::newRow("onboarding not through") << true << true << false;
    }
    void automaticRunPreconditions()
    {
        QFETCH(bool, automation);
        QFETCH(bool, allowed);
        QFETCH(bool, onboarded);
        TrashFixture t;
        t.trashFile(QStringLiteral("old"), 10, QDate(2025, 1, 1));
        t.store().setIsBackgroundAutomationRunning(automation);
        t.store().setHasCompletedPermissionOnboarding(onboarded);
        const QString status = t.store().statusMessage();
        t.refresh(allowed);
        QVERIFY(t.store().operationBatches().isEmpty());
        QCOMPARE(t.store().statusMessage(), status);
        QVERIFY(QFile::exists(t.trashPath(QStringLiteral("files/old"))));
        QCOMPARE(names(t.store().trashRecords()), QStringList{QStringLiteral("old")});
    }

    // The first start (no state yet) lists and counts the Trash while the Welcome window is up, and deletes
    // nothing from it, also when the Trash changes meanwhile; once the onboarding is through, the policy
    // applies at the next refresh that allows it.
    void firstStartDeletesNothing()
    {
        TrashFixture t;
        const QString old = t.trashFile(QStringLiteral("old"), 10, t.fixture->time.now().date().addDays(-60));
        QSignalSpy published(&t.store(), &ZavikStore::trashRecordsChanged);
        t.store().startUp();
        QVERIFY(!t.store().hasCompletedPermissionOnboarding());
        QVERIFY(QTest::qWaitFor(
            [&] {
                t.scheduling.drain();
                return !published.isEmpty();
            },
            10'000));
        t.scheduling.drain();
        QCOMPARE(names(t.store().trashRecords()), QStringList{QStringLiteral("old")});
        t.refresh(true);
        QVERIFY(QFile::exists(old));
        QVERIFY(t.store().operationBatches().isEmpty());

        t.store().setHasCompletedPermissionOnboarding(true);
        t.refresh(true);
        QVERIFY(!QFile::exists(old));
        QCOMPARE(t.store().operationBatches().size(), 1);
    }

    // The automatic run looks at the quit: it does not start while the program quits, and a run under way
    // stops after the item it is deleting, the others left in the Trash with logs that say why and its batch
    // closed as interrupted, without holding the quit until the wait's end. Before, it started during the
    // wait and went on through every item it had chosen.
    void quittingStopsTheAutomaticRun_data()
    {
        QTest::addColumn<bool>("duringTheRun");
        QTest::newRow("quit before the run is due") << false;
        QTest::newRow("quit during its first deletion") << true;
    }
    void quittingStopsTheAutomaticRun()
    {
        QFETCH(bool, duringTheRun);
        TrashFixture t;
        for (int day = 1; day <= 3; ++day)
            t.trashFile(QStringLiteral("item%1").arg(day), 10, QDate(2025, 1, day));
        QFuture<void> stopped;
        std::atomic<bool> asked = false;
        if (duringTheRun) {
            // Asked on the deletion's thread.
            t.beforeRemoving = [&](const QString &) {
                if (!asked.exchange(true))
                    QMetaObject::invokeMethod(
                        &t.store(), [&] { stopped = t.store().stopRunsForQuit(); }, Qt::BlockingQueuedConnection);
            };
        } else {
            stopped = t.store().stopRunsForQuit();
        }

        t.refresh(true);
        int waited = 0;
        QVERIFY(QTest::qWaitFor([&] {
            t.scheduling.drain();
            if (stopped.isFinished()) return true;
            t.fixture->time.advance(50);
            waited += 50;
            return false;
        }));
        QVERIFY(waited < 5'000);
        const int deleted = duringTheRun ? 1 : 0;
        QCOMPARE(QDir(t.trashPath(QStringLiteral("files"))).entryList(QDir::Files).size(), 3 - deleted);
        QVERIFY(!t.store().isApplyingAutomaticTrashCleanup());
        if (!duringTheRun) {
            QVERIFY(t.store().operationBatches().isEmpty());
            return;
        }
        const OperationBatchRecord batch = t.store().operationBatches().first();
        QCOMPARE(batch.status, OperationBatchStatus::interrupted);
        QCOMPARE(batch.completedCount, 1);
        QCOMPARE(batch.errorMessage, std::optional(QStringLiteral("Zavik interrupted this batch as it quit.")));
        const qsizetype interrupted = std::ranges::count(t.store().logs(), OperationLogOutcome::interrupted,
                                                         &OperationLog::outcome);
        QCOMPARE(interrupted, 2);
    }

    // A refresh that arrives while a run deletes publishes, but starts no second run.
    void refreshDuringRun()
    {
        TrashFixture t;
        for (int day = 1; day <= 3; ++day)
            t.trashFile(QStringLiteral("item%1").arg(day), 10, QDate(2025, 1, day));
        const QFuture<void> running = t.store().refreshTrashRecordsNow(true);
        t.scheduling.runWorkers(); // the scan answers; the run starts and waits for its deletions
        QVERIFY(t.store().isApplyingAutomaticTrashCleanup());
        const QFuture<void> during = t.store().refreshTrashRecordsNow(true);
        t.waitFor(during);
        t.waitFor(running);
        QCOMPARE(t.store().operationBatches().size(), 1);
        QVERIFY(t.store().trashRecords().isEmpty());
        QVERIFY(!t.store().isApplyingAutomaticTrashCleanup());
    }

    // A burst of policy edits less than 650 ms apart leads to one evaluation, 650 ms after the last.
    void policyEditsDebounced()
    {
        TrashFixture t;
        t.trashFile(QStringLiteral("old"), 10, QDate(2025, 1, 1));
        CleanupPolicy policy = t.store().cleanupPolicy();
        policy.trashMinimumAgeValue = 20;
        t.store().setCleanupPolicy(policy);
        t.store().cleanupPolicyDidChange();
        t.fixture->time.advance(300);
        policy.trashMinimumAgeValue = 10;
        t.store().setCleanupPolicy(policy);
        t.store().cleanupPolicyDidChange();
        t.fixture->time.advance(649);
        t.scheduling.drain();
        QCOMPARE(t.scans, 0);
        t.fixture->time.advance(1);
        QVERIFY(QTest::qWaitFor(
            [&] {
                t.scheduling.drain();
                return !t.store().operationBatches().isEmpty() && !t.store().isApplyingAutomaticTrashCleanup();
            },
            10'000));
        QCOMPARE(t.scans, 2); // the evaluation's and the clean-up's own
        t.fixture->time.advance(10'000);
        t.scheduling.drain();
        QCOMPARE(t.scans, 2);
        QCOMPARE(t.store().operationBatches().size(), 1);
        QVERIFY(!QFile::exists(t.trashPath(QStringLiteral("files/old"))));
    }

    // Items that failed before are dropped ahead of the plan limit, so the run still fills its limit.
    void limitAppliesAfterInaccessibleItems()
    {
        TrashFixture t;
        PathSet inaccessible;
        for (int day = 1; day <= 13; ++day) {
            const QString path = t.trashFile(QStringLiteral("item%1").arg(day), 10, QDate(2025, 1, day));
            if (day == 2 || day == 5 || day == 9) inaccessible.insert(standardizedPath(path));
        }
        t.store().setInaccessibleTrashItemPaths(inaccessible);
        t.refresh(true);
        QCOMPARE(t.store().operationBatches().size(), 1);
        QCOMPARE(t.store().operationBatches().first().completedCount, qint64(10));
        QCOMPARE(names(t.store().trashRecords()),
                 (QStringList{QStringLiteral("item2"), QStringLiteral("item5"), QStringLiteral("item9")}));
    }

    // The plan deletes the record's item in place, noted as a Trash clean-up.
    void cleanupPlan()
    {
        TrashFixture t;
        TrashRecord record;
        record.url = QUrl::fromLocalFile(QStringLiteral("/home/u/.local/share/Trash/files/./report.pdf"));
        record.name = QStringLiteral("report.pdf");
        record.byteSize = 42;
        record.originalPath = QStringLiteral("/home/u/Documents/report.pdf");
        const OrganizationPlan plan = t.store().trashCleanupPlan(record);
        QCOMPARE(plan.actionValue, record.originalPath);
        const QUrl url = QUrl::fromLocalFile(QStringLiteral("/home/u/.local/share/Trash/files/report.pdf"));
        QCOMPARE(plan.sourceURL, url);
        QCOMPARE(plan.destinationURL, url);
        QCOMPARE(plan.actionKind, RuleActionKind::deletePermanently);
        QCOMPARE(plan.note, QStringLiteral("Trash clean-up"));
        QCOMPARE(plan.file.fileExtension, QStringLiteral("pdf"));
        QCOMPARE(plan.file.byteSize, qint64(42));
        QCOMPARE(plan.file.modifiedAt, FileRecord::distantPast());
        QCOMPARE(plan.file.folderURL, QUrl::fromLocalFile(QStringLiteral("/home/u/.local/share/Trash/files")));
        QVERIFY(!plan.rule);
    }

    // A folder inside a Trash item swapped for a link while the deletion runs: the link goes, its target
    // stays.
    void swappedFolderLeavesOutsideAlone()
    {
        TrashFixture t;
        const QString outside = t.fixture->root.filePath(QStringLiteral("home/Documents/keep.txt"));
        QFile keep(outside);
        QVERIFY(keep.open(QIODevice::WriteOnly));
        keep.write("precious");
        keep.close();
        const QString item = t.trashPath(QStringLiteral("files/project"));
        QDir().mkpath(item + QStringLiteral("/sub"));
        QDir().mkpath(t.trashPath(QStringLiteral("info")));
        QFile inner(item + QStringLiteral("/sub/a.txt"));
        QVERIFY(inner.open(QIODevice::WriteOnly));
        inner.close();
        t.writeInfo(QStringLiteral("project"), QDate(2025, 1, 1));
        // Swapped after the walk saw a folder there and before it opens it.
        bool swapped = false;
        t.beforeRemoving = [&](const QString &path) {
            if (!path.endsWith(QStringLiteral("/sub")) || !QFileInfo(path).isDir() || QFileInfo(path).isSymLink()) return;
            QDir(path).removeRecursively();
            swapped = QFile::link(QFileInfo(outside).path(), path);
        };
        t.refresh(true);
        QVERIFY(swapped);
        QCOMPARE(t.store().operationBatches().first().status, OperationBatchStatus::completed);
        QVERIFY(!QFileInfo::exists(item));
        QVERIFY(!QFile::exists(t.infoPath(QStringLiteral("project"))));
        QVERIFY(QFile::exists(outside));
    }

    // A path swapped for a link to an outside folder after the Trash passed its check: the link itself
    // may go, but nothing is followed. A swapped Trash or files folder refuses the deletion, and the
    // outside folder keeps its item and its .trashinfo.
    void swappedAfterCheck_data()
    {
        QTest::addColumn<QString>("swapped"); // relative to the Trash; "" for the Trash itself
        QTest::addColumn<bool>("deleted");
        QTest::newRow("item") << QStringLiteral("files/report") << true;
        QTest::newRow("files folder") << QStringLiteral("files") << false;
        QTest::newRow("Trash folder") << QString() << false;
    }
    void swappedAfterCheck()
    {
        QFETCH(QString, swapped);
        QFETCH(bool, deleted);
        TrashFixture t;
        t.trashFile(QStringLiteral("report"), 10, QDate(2025, 1, 1));
        // Laid out like a Trash, so that whatever level the link replaces, the same names lie below it.
        const QString outside = t.fixture->root.filePath(QStringLiteral("home/Documents"));
        const QString outsideItem = outside + QStringLiteral("/files/report/keep.txt");
        const QString outsideInfo = outside + QStringLiteral("/info/report.trashinfo");
        writeFile(outsideItem, "precious");
        writeFile(outsideInfo, "[Trash Info]\n");
        const QString target = QDir(outside).filePath(swapped);
        bool didSwap = false;
        t.afterCheck = [&](const QString &) {
            const QString path = t.trashPath(swapped);
            didSwap = QFile::rename(path, path + QStringLiteral(".moved")) && QFile::link(target, path);
        };
        t.refresh(true);
        QVERIFY(didSwap);
        QCOMPARE(t.store().operationBatches().first().status,
                 deleted ? OperationBatchStatus::completed : OperationBatchStatus::failed);
        QVERIFY(QFile::exists(outsideItem));
        QVERIFY(QFile::exists(outsideInfo));
        QCOMPARE(QFileInfo(t.trashPath(swapped)).isSymLink(), !deleted);
    }
};

QTEST_GUILESS_MAIN(TestStoreTrash)
#include "tst_store_trash.moc"
